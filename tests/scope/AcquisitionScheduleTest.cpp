// The acquisition's ticks on the monotonic clock, driven as the view's timer
// drives them, with a clock the test moves: the timer fires when asked (a
// little late), and each firing's work (the drawing) takes its time.
#include "scope/AcquisitionSchedule.h"
#include "scope/ScopeAcquisition.h"

#include <gtest/gtest.h>

namespace {

struct FakeClock {
    std::int64_t now = 5'000'000;
    AcquisitionSchedule::Clock clock() {
        return [this] { return now; };
    }
};

// A 10 Hz recording of trace 0, on the 24-hour length so that only the
// clock ends it; `workMs` is what each firing costs after its ticks.
int samplesAfter(std::int64_t millis, int workMs) {
    FakeClock fake;
    AcquisitionSchedule schedule(fake.clock());
    ScopeState scope;
    scope.traces[0].enabled = true;
    startRecording(scope, 0);
    ScopeReadings values;
    values.linkState = 1;
    const std::int64_t end = fake.now + millis;
    schedule.start();
    while (true) {
        fake.now += schedule.millisUntilNextTick() + 1; // the timer fires a little late
        if (fake.now > end)
            break;
        for (int due = schedule.takeDueTicks(); due > 0; --due)
            acquisitionTick(scope, values, scanRateDivisor(0), recordLengthTicks(4));
        fake.now += workMs;
    }
    return scope.traces[0].buffer.size();
}

TEST(AcquisitionSchedule, TenMinutesAtTenHertzHoldSixThousandSamplesWhateverTheDrawingCosts) {
    // A day shown took 25-33 ms a tick; a tick slower than the period as well.
    for (int workMs : {0, 33, 99, 100, 250})
        EXPECT_NEAR(samplesAfter(10 * 60 * 1000, workMs), 6000, 1) << workMs << " ms of work";
}

TEST(AcquisitionSchedule, TicksFallOnTheGridOfThePeriod) {
    FakeClock fake;
    AcquisitionSchedule schedule(fake.clock());
    EXPECT_EQ(schedule.takeDueTicks(), 0);
    EXPECT_EQ(schedule.millisUntilNextTick(), 100);
    fake.now += 99;
    EXPECT_EQ(schedule.takeDueTicks(), 0);
    EXPECT_EQ(schedule.millisUntilNextTick(), 1);
    fake.now += 1;
    EXPECT_EQ(schedule.takeDueTicks(), 1);
    EXPECT_EQ(schedule.millisUntilNextTick(), 100);
    fake.now += 130; // a late firing: the next tick keeps its time
    EXPECT_EQ(schedule.takeDueTicks(), 1);
    EXPECT_EQ(schedule.millisUntilNextTick(), 70);
    fake.now += 370; // three due at once
    EXPECT_EQ(schedule.takeDueTicks(), 4);
    EXPECT_EQ(schedule.takeDueTicks(), 0);
    EXPECT_EQ(schedule.millisUntilNextTick(), 100);
}

// A stall longer than a minute is not made good in a burst: one tick, and
// the schedule starts over from then.
TEST(AcquisitionSchedule, ALongStallRestartsTheSchedule) {
    FakeClock fake;
    AcquisitionSchedule schedule(fake.clock());
    fake.now += 100 + AcquisitionSchedule::kMostCatchUpTicks * 100;
    EXPECT_EQ(schedule.takeDueTicks(), 1); // 601 were due
    EXPECT_EQ(schedule.millisUntilNextTick(), 100);
    fake.now += 100;
    EXPECT_EQ(schedule.takeDueTicks(), 1);
}

} // namespace
