// When the oscilloscope's 100 ms ticks fall: tick k is due at start + k x 100 ms
// on the monotonic clock, so that the samples come at the nominal rate that
// the time labels assume, however long the work of a tick takes. A late timer
// is made good by running the ticks that fell due meanwhile at once.
#pragma once

#include <cstdint>
#include <functional>

class AcquisitionSchedule {
public:
    using Clock = std::function<std::int64_t()>; // monotonic milliseconds

    static constexpr int kPeriodMs = 100;
    // Ticks made good at most after one wait: a longer stall (a debugger, a
    // stopped process) restarts the schedule instead of running minutes of
    // ticks in a burst.
    static constexpr int kMostCatchUpTicks = 600;

    explicit AcquisitionSchedule(Clock clock = {});

    // Tick 0 falls due one period from now.
    void start();
    // The ticks due by now that have not yet been taken, counted as taken;
    // 0 before the first is due.
    int takeDueTicks();
    // Milliseconds from now until the next tick is due; 0 when one is due.
    int millisUntilNextTick() const;

private:
    Clock clock_;
    std::int64_t origin_ = 0; // when tick 0 falls due
    std::int64_t taken_ = 0;  // ticks taken since the origin
};
