/*
 * Counts the ticks from a fixed origin rather than from the previous call, so lateness does not
 * add up.
 */
#include "scope/AcquisitionSchedule.h"

#include "platform/Clock.h"

#include <algorithm>

AcquisitionSchedule::AcquisitionSchedule(Clock clock) : clock_(clock ? std::move(clock) : Clock(&monotonicMillis)) {
    start();
}

void AcquisitionSchedule::start() {
    origin_ = clock_() + kPeriodMs;
    taken_ = 0;
}

int AcquisitionSchedule::takeDueTicks() {
    const std::int64_t now = clock_();
    if (now < origin_)
        return 0;
    // Started at 0, the origin is 100; a first call at 350 gives 250 / 100 + 1 = 3 ticks (100,
    // 200, 300), and the next is due at 400.
    const std::int64_t due = (now - origin_) / kPeriodMs + 1 - taken_;
    if (due <= 0)
        return 0;
    if (due > kMostCatchUpTicks) {
        // Start over from now, taking one tick for the stall.
        origin_ = now + kPeriodMs;
        taken_ = 0;
        return 1;
    }
    taken_ += due;
    return static_cast<int>(due);
}

int AcquisitionSchedule::millisUntilNextTick() const {
    const std::int64_t next = origin_ + taken_ * kPeriodMs;
    return static_cast<int>(std::clamp<std::int64_t>(next - clock_(), 0, kPeriodMs));
}
