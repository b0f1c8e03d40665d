// The simulated motor: plausible currents, run bits and counters over ten
// minutes of simulated time, and the same course for the same seed.
#include "sim/RelayDynamics.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
using namespace relay_layout;

// The defaulted comparison covers both blocks, so two whole courses can be compared with one
// vector ==.
struct Sample {
    StateBytes state;
    AnalogWords analog;
    bool operator==(const Sample&) const = default;
};

// Samples start after tick 1, so index 0 holds tick 1 and back() holds tick `ticks`.
std::vector<Sample> course(unsigned seed, int ticks) {
    RelayDynamics motor(seed);
    std::vector<Sample> samples;
    for (int t = 1; t <= ticks; ++t) {
        motor.advanceTo(static_cast<std::uint64_t>(t));
        samples.push_back({motor.stateBytes(), motor.analogWords()});
    }
    return samples;
}

// The words are signed, so each goes through uint16_t first; otherwise a low word of -1 would
// sign-extend over the high half. Low -1 with high 1 gives 0x1FFFF, or 131071.
std::uint32_t counter(const AnalogWords& words, int low) {
    return static_cast<std::uint16_t>(words[low]) |
           (static_cast<std::uint32_t>(static_cast<std::uint16_t>(words[low + 1])) << 16);
}

TEST(RelayDynamics, SameSeedSameCourseOtherSeedOtherCourse) {
    const std::vector<Sample> first = course(3, 1500);
    EXPECT_TRUE(first == course(3, 1500));
    EXPECT_FALSE(first == course(4, 1500));
    // Jumping ahead gives the same state as stepping there.
    RelayDynamics jumped(3);
    jumped.advanceTo(1500);
    EXPECT_EQ(jumped.analogWords(), first.back().analog);
}

TEST(RelayDynamics, TenMinutesOfRunningLookLikeAMotor) {
    for (unsigned seed : {1u, 2u, 99u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // 6000 ticks for ten minutes makes one tick 100 ms.
        const std::vector<Sample> samples = course(seed, 6000);
        int starts = 0, runningTicks = 0;
        bool sawForward = false, sawReverse = false, sawOvercurrent = false;
        std::uint8_t previousRun = 0;
        for (const Sample& s : samples) {
            const std::uint8_t run = s.state[kRunStatus];
            ASSERT_TRUE(run == 0 || run == kRunForward || run == kRunReverse);
            int sum = 0;
            for (int phase = 0; phase < 3; ++phase) {
                const int current = s.analog[kPhaseCurrentA + phase];
                ASSERT_GE(current, 0);
                if (run == 0) {
                    ASSERT_EQ(current, 0);
                }
                const bool overcurrent = s.state[kPhaseStatusA + phase] & kOvercurrentAlarm;
                // The limit is 29490.3, so the alarm bit must be set from 29491 upwards and clear
                // at 29490.
                ASSERT_EQ(overcurrent, current > 0.9 * 32767);
                sawOvercurrent |= overcurrent;
                sum += current;
            }
            // Integer division drops the remainder: currents of 100, 100 and 101 average to 100.
            ASSERT_EQ(s.analog[kAverageCurrent], sum / 3);
            if (run != 0) {
                ++runningTicks;
                ASSERT_GT(s.analog[kAverageCurrent], 0.15 * 32767); // also with one phase lost
            }
            // Counts only changes from standstill to running; a direct change from forward to
            // reverse would not count as a start.
            starts += (previousRun == 0 && run != 0);
            sawForward |= run == kRunForward;
            sawReverse |= run == kRunReverse;
            previousRun = run;
            const std::uint32_t seconds = counter(s.analog, kSecondsLow);
            // Hours are whole hours of the same running time: 7199 seconds still read as 1.
            ASSERT_EQ(counter(s.analog, kHoursLow), seconds / 3600);
        }
        EXPECT_GE(starts, 5);
        EXPECT_TRUE(sawForward);
        EXPECT_TRUE(sawReverse);
        EXPECT_TRUE(sawOvercurrent); // the inrush of every start
        // The running-seconds counter advances by the running time only.
        const std::uint32_t gained =
            counter(samples.back().analog, kSecondsLow) - counter(samples.front().analog, kSecondsLow);
        // Ten running ticks make a second, so 1234 of them expect 123.4. The tolerance of two
        // seconds absorbs the counter's whole-second steps and the first sample being taken after
        // tick 1 rather than before it.
        EXPECT_NEAR(static_cast<double>(gained), runningTicks / 10.0, 2.0);
    }
}

TEST(RelayDynamics, FixedSetpointsFollowTheirParameters) {
    RelayDynamics motor(1);
    motor.setSetpoints({100, -100, 50, 0});
    const AnalogWords words = motor.analogWords();
    EXPECT_EQ(words[kFixedSetpoint0 + 0], 32767);
    EXPECT_EQ(words[kFixedSetpoint0 + 1], -32767);
    // Half of 32767 is 16383.5, and the fraction is cut off, not rounded up.
    EXPECT_EQ(words[kFixedSetpoint0 + 2], 16383);
    EXPECT_EQ(words[kFixedSetpoint0 + 3], 0);
}
} // namespace
