// The acquisition tick, the data side of start and stop, and the defaults of
// a device's oscilloscope.
#include "scope/ScopeAcquisition.h"

#include "platform/Clock.h"
#include "scope/SignalSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

namespace {

// Drives the recording tick with hand-made readings and checks which ticks take a sample, when a
// recording ends and what start and stop leave in the buffers. connected() supplies the readings
// of a live link, recordingScope() a started recording, and runTicks() feeds one to the other. No
// timer is involved: a call to acquisitionTick stands for one tick, so thousands of them run in a
// plain loop. Later tests cover sampleTick over all devices, the stored scales and the defaults of
// a fresh ScopeState.
ScopeReadings connected() {
    ScopeReadings values;
    values.linkState = 1;
    return values;
}

// Enables the first enabledTraces traces and then starts the recording. Passing 0 gives a running
// recording whose traces the test fills in itself. The count must stay within the trace array, as
// the loop does not check it.
ScopeState recordingScope(int enabledTraces = 1) {
    ScopeState scope;
    for (int k = 0; k < enabledTraces; ++k)
        scope.traces[k].enabled = true;
    startRecording(scope, 1'700'000'000);
    return scope;
}

// The 1-based ticks on which trace 0 took a sample, and the tick that stopped
// the recording.
struct TickLog {
    std::vector<int> sampleTicks;
    std::optional<int> stoppedOn;
};

// Goes on calling after the limit is reached, so a sample or a second stop past the end would
// still land in the log. Trace 0 must be enabled, since its buffer is the only one watched.
TickLog runTicks(ScopeState& scope, int ticks, int divisor, int limit) {
    const ScopeReadings values = connected();
    TickLog log;
    for (int tick = 1; tick <= ticks; ++tick) {
        // acquisitionTick reports only the stop, so a sample is recognised by the buffer having
        // grown across the call.
        const int before = scope.traces[0].buffer.size();
        if (acquisitionTick(scope, values, divisor, limit)) {
            EXPECT_FALSE(log.stoppedOn) << "stopped twice";
            log.stoppedOn = tick;
        }
        if (scope.traces[0].buffer.size() > before)
            log.sampleTicks.push_back(tick);
    }
    return log;
}

// Row 4 has divisor 50 and the limit is 6000 ticks: samples fall on ticks 1, 51, ... 5951, which
// makes 120, and the recording ends on tick 6000 itself.
TEST(ScopeAcquisition, SampleIFallsOnTick1PlusIDivisorAndTheLimitEndsTheRecording) {
    for (int row = 0; row < kScanRateCount; ++row) {
        const int divisor = scanRateDivisor(row);
        const int limit = recordLengthTicks(0); // "10 мин"
        ScopeState scope = recordingScope();
        // Three divisors more than the limit: a recording that failed to stop would take three
        // extra samples and break the count below.
        const TickLog log = runTicks(scope, limit + 3 * divisor, divisor, limit);
        ASSERT_EQ(static_cast<int>(log.sampleTicks.size()), limit / divisor) << "divisor " << divisor;
        for (std::size_t i = 0; i < log.sampleTicks.size(); ++i)
            ASSERT_EQ(log.sampleTicks[i], 1 + static_cast<int>(i) * divisor) << "divisor " << divisor;
        EXPECT_EQ(log.stoppedOn, limit);
        EXPECT_FALSE(scope.recording);
        // The surplus ticks must not advance the clock of a stopped recording.
        EXPECT_EQ(scope.elapsedTicks, limit);
    }
}

TEST(ScopeAcquisition, ListTables) {
    // A minute is 600 ticks, ten a second, so divisor 1 samples ten times a second and divisor 50
    // once in five seconds.
    const int divisors[] = {1, 5, 10, 20, 50};
    const int minutes[] = {10, 30, 60, 600, 1440};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(scanRateDivisor(row), divisors[row]);
        EXPECT_EQ(recordLengthTicks(row), minutes[row] * 600);
    }
    // A row beyond either end of a table gives 0 instead of reading outside it.
    EXPECT_EQ(scanRateDivisor(5), 0);
    EXPECT_EQ(recordLengthTicks(-1), 0);
}

TEST(ScopeAcquisition, ALostLinkPausesSamplingAndTheClock) {
    ScopeState scope = recordingScope();
    ScopeReadings values = connected();
    const int divisor = 5, limit = 100;
    for (int tick = 0; tick < 7; ++tick) // samples on ticks 1 and 6, phase 2 after tick 7
        acquisitionTick(scope, values, divisor, limit);
    values.linkState = 0;
    // 500 ticks are five times the limit, so a clock that ran on without a link would have ended
    // the recording here.
    for (int tick = 0; tick < 500; ++tick)
        EXPECT_FALSE(acquisitionTick(scope, values, divisor, limit));
    EXPECT_EQ(scope.traces[0].buffer.size(), 2);
    EXPECT_EQ(scope.elapsedTicks, 7);
    EXPECT_TRUE(scope.recording);

    values.linkState = 1;
    std::vector<int> sampleTicks;
    // Counting resumes at 8 as if the gap had not happened: ticks 8, 9 and 10 use up phases 2, 3
    // and 4, and phase 0 comes round again on tick 11.
    for (int tick = 8; tick <= 16; ++tick) {
        const int before = scope.traces[0].buffer.size();
        acquisitionTick(scope, values, divisor, limit);
        if (scope.traces[0].buffer.size() > before)
            sampleTicks.push_back(tick);
    }
    EXPECT_EQ(sampleTicks, (std::vector<int>{11, 16}));
}

TEST(ScopeAcquisition, IdleDevicesTakeNothing) {
    ScopeState scope;
    scope.traces[0].enabled = true;
    // With divisor 1 and limit 1 a single tick would both sample and stop, if the scope were
    // recording.
    EXPECT_FALSE(acquisitionTick(scope, connected(), 1, 1));
    EXPECT_EQ(scope.traces[0].buffer.size(), 0);
    EXPECT_EQ(scope.elapsedTicks, 0);
}

TEST(ScopeAcquisition, EachEnabledTraceRecordsItsOwnSourceAtTheTickOfTheReading) {
    ScopeState scope = recordingScope(0);
    // The traces are replaced after the start, which also leaves them with empty buffers.
    scope.traces[0] = {.enabled = true, .source = 3};
    scope.traces[1] = {.enabled = false, .source = 0};
    scope.traces[2] = {.enabled = true, .source = 7};
    scope.traces[3] = {.enabled = true, .source = -1}; // no selection reads as 0
    ScopeReadings values = connected();
    // Word 6 belongs to source 3, because analog source n reads word 3 + n.
    values.analogValues[6] = 32767;
    // Word 3 belongs to source 0. The disabled trace 1 must ignore it, and trace 3 would show 5000
    // if its -1 were taken for source 0.
    values.analogValues[3] = 16384;
    values.stateBytes[8] = 0x40;
    acquisitionTick(scope, values, 2, 100);
    // Changed between two samples, so the second sample proves that the readings are taken afresh:
    // 16384 * 10000 / 32767 gives 5000.
    values.analogValues[6] = 16384;
    values.stateBytes[8] = 0;
    acquisitionTick(scope, values, 2, 100); // phase 1: no reading
    acquisitionTick(scope, values, 2, 100);
    const ScopeTraces& traces = scope.traces;
    ASSERT_EQ(traces[0].buffer.size(), 2);
    EXPECT_EQ(traces[0].buffer.at(0), 10000);
    EXPECT_EQ(traces[0].buffer.at(1), 5000);
    EXPECT_EQ(traces[1].buffer.size(), 0);
    ASSERT_EQ(traces[2].buffer.size(), 2);
    EXPECT_EQ(traces[2].buffer.at(0), 2000);
    EXPECT_EQ(traces[2].buffer.at(1), 0);
    EXPECT_EQ(traces[3].buffer.size(), 2);
    EXPECT_EQ(traces[3].buffer.at(0), 0);
}

TEST(ScopeAcquisition, SampleTickRunsEveryDeviceOnItsOwnSnapshotAndReportsLimits) {
    std::array<ScopeState, kScopeDeviceCount> scopes;
    for (ScopeState& scope : scopes) {
        scope.traces[0].enabled = true;
        scope.traces[0].source = 0;
        startRecording(scope, 0);
    }
    scopes[2].elapsedTicks = 9; // reaches the limit of 10 on this tick
    scopes[6].recording = false;
    std::vector<int> asked;
    const auto access = [&](int d) {
        asked.push_back(d);
        // Three devices are passed over for different reasons: 5 has no state, 4 has no link and 6
        // is not recording. They are still asked for, in order.
        ScopeDevice device{d == 5 ? nullptr : &scopes[d], {}};
        device.readings.linkState = d == 4 ? 0 : 1;
        device.readings.analogValues[3] = static_cast<std::int16_t>(d * 1000);
        return device;
    };
    const auto stopped = sampleTick(access, 1, 10);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Bit d of the result stands for device d, so only bit 2 is set, the value 4.
    EXPECT_EQ(stopped.to_ulong(), 1u << 2);
    for (int d = 0; d < kScopeDeviceCount; ++d) {
        // Device 2 counts as sampled: the tick that reaches the limit still takes its sample.
        const bool sampled = d != 4 && d != 5 && d != 6;
        ASSERT_EQ(scopes[d].traces[0].buffer.size(), sampled ? 1 : 0) << "device " << d;
        if (sampled) {
            // For device 7 the word 7000 becomes 70000000 / 32767, cut to 2136. Distinct values
            // show that no device got another's readings.
            EXPECT_EQ(scopes[d].traces[0].buffer.at(0), d * 1000 * 10000 / 32767);
        }
    }
}

TEST(ScopeAcquisition, StoredScalesFollowEachTracesSource) {
    ScopeReadings values = connected();
    values.currentScaleHundreds = 4; // П30, the limit's hundreds
    values.currentScaleKnown = true;
    ScopeTraces traces;
    // One source of each kind: a current, the percentage output, a state bit and no selection.
    const std::int32_t sources[] = {2, 4, 6, -1};
    for (int k = 0; k < kScopeTraceCount; ++k)
        traces[k].source = sources[k];
    traces[3].fullScale = 99; // an invalid source clears the scale
    storeSignalScales(traces, values);
    // Hundreds 4 with ones left at 0 give 400.
    EXPECT_EQ(traces[0].fullScale, 400);
    EXPECT_EQ(traces[0].units, "A");
    // 10000 with two decimals reads as 100.00 %.
    EXPECT_EQ(traces[1].fullScale, 10000);
    EXPECT_EQ(traces[1].decimals, 2);
    EXPECT_EQ(traces[1].units, "%");
    EXPECT_EQ(traces[2].fullScale, 5);
    EXPECT_EQ(traces[2].units, "");
    EXPECT_EQ(traces[3].fullScale, 0);
    EXPECT_FALSE(traces[0].enabled); // disabled traces get their scale too
    for (const ScopeTrace& trace : traces)
        EXPECT_TRUE(trace.scaleKnown);

    // Until the relay gives the limit only the current goes without a scale.
    values.currentScaleKnown = false;
    storeSignalScales(traces, values);
    EXPECT_FALSE(traces[0].scaleKnown);
    EXPECT_TRUE(traces[1].scaleKnown);
    EXPECT_TRUE(traces[2].scaleKnown);
}

TEST(ScopeState, StartClearsAllFourBuffersAndStopKeepsTheSamples) {
    ScopeState scope = recordingScope(4);
    // At divisor 1 each tick samples, so all four buffers hold 30 samples, far below the limit of
    // 1000.
    for (int tick = 0; tick < 30; ++tick)
        acquisitionTick(scope, connected(), 1, 1000);
    scope.traces[1].enabled = false; // a disabled trace still loses its old samples
    scope.firstShownSample = 12;
    stopRecording(scope);
    EXPECT_FALSE(scope.recording);
    EXPECT_EQ(scope.traces[1].buffer.size(), 30);

    startRecording(scope, 1'800'000'000);
    for (const ScopeTrace& trace : scope.traces) {
        EXPECT_EQ(trace.buffer.size(), 0);
        EXPECT_EQ(trace.startTime, 1'800'000'000);
    }
    // Phase 0 is the sampling phase, so the first tick after a start takes a sample.
    EXPECT_EQ(scope.tickPhase, 0);
    EXPECT_EQ(scope.elapsedTicks, 0);
    // A position of 12 left from the old recording would point past the end of the emptied
    // buffers.
    EXPECT_EQ(scope.firstShownSample, 0);
    EXPECT_TRUE(scope.recording);
}

// Sets TZ for one test and restores it.
class LocalZone {
public:
    // The old value is copied before setenv, which may overwrite the storage getenv points to.
    // tzset makes the C library take up the new zone.
    explicit LocalZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            saved_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone() {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all; the destructor then removes the variable, which is not the
    // same as setting it to an empty string.
    std::optional<std::string> saved_;
};

TEST(ScopeState, UnrecordedTracesAreLabelledFromMidnight) {
    // Summer time of the southern zone covers the default date.
    for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "AEST-10AEDT,M10.1.0,M4.1.0/3", "<-03>3"}) {
        // Must come before the ScopeState, whose default start time depends on the zone in force.
        // Midnight is 13:00 UTC of the day before in AEDT, but 03:00 UTC in the <-03> zone.
        LocalZone local(zone);
        const ScopeState scope;
        for (const ScopeTrace& trace : scope.traces) {
            EXPECT_EQ(formatLocalTime(trace.startTime, "%Y-%m-%d %H:%M:%S"), "1979-11-30 00:00:00") << zone;
            EXPECT_EQ(trace.units, "    ");
            EXPECT_FALSE(trace.enabled);
            EXPECT_EQ(trace.buffer.size(), 0);
        }
    }
}

// Two enabled traces must be told apart, also from the grid (0x007F00) and
// on the background (0xFFFFE6).
TEST(ScopeState, TracesStartInFourDistinctColours) {
    const ScopeState scope;
    for (std::size_t k = 0; k < scope.traces.size(); ++k) {
        const std::uint32_t colour = scope.traces[k].colour;
        EXPECT_NE(colour, 0x007F00u);
        EXPECT_NE(colour, 0xFFFFE6u);
        // Comparing each trace with the earlier ones covers every pair once.
        for (std::size_t other = 0; other < k; ++other)
            EXPECT_NE(colour, scope.traces[other].colour) << k << " and " << other;
    }
}

} // namespace
