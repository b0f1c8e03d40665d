/*
 * Records signals tick by tick: acquisitionTick stores samples in the enabled traces, advances
 * both counters and ends the recording at the limit, and sampleTick repeats that for the devices
 * and gathers which ones stopped. The row functions turn list positions into the divisor and limit
 * that a tick takes. Scales are stored by separate calls, since a tick only appends samples and
 * leaves a trace's scale as it was.
 */
#include "scope/ScopeAcquisition.h"

#include "scope/SignalSource.h"

#include <array>

namespace {
constexpr std::array<int, kScanRateCount> kDivisors = {1, 5, 10, 20, 50};
constexpr std::array<int, kRecordLengthCount> kMinutes = {10, 30, 60, 600, 1440};

void takeSamples(ScopeTraces& traces, const ScopeReadings& readings) {
    for (ScopeTrace& trace : traces)
        if (trace.enabled)
            trace.push(readSignalSample(readings, signalNumberOf(trace.source))); // a failed push drops it
}

// Counters advance in unsigned arithmetic, as their comparisons are unsigned.
std::int32_t incremented(std::int32_t counter) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

// A negative counter reads as a huge value, so it wraps the phase or ends the recording instead of
// running on.
bool reached(std::int32_t counter, int bound) {
    return static_cast<std::uint32_t>(counter) >= static_cast<std::uint32_t>(bound);
}
} // namespace

int scanRateDivisor(int row) { return row >= 0 && row < kScanRateCount ? kDivisors[row] : 0; }

int recordLengthMinutes(int row) { return row >= 0 && row < kRecordLengthCount ? kMinutes[row] : 0; }

int recordLengthTicks(int row) { return recordLengthMinutes(row) * kTicksPerMinute; }

void storeSignalScale(ScopeTrace& trace, const ScopeReadings& readings) {
    const std::uint8_t number = signalNumberOf(trace.source);
    readSignal(readings, number, trace.fullScale, trace.decimals, trace.units);
    trace.scaleKnown = signalScaleKnown(readings, number);
}

void storeSignalScales(ScopeTraces& traces, const ScopeReadings& readings) {
    for (ScopeTrace& trace : traces)
        storeSignalScale(trace, readings);
}

bool acquisitionTick(ScopeState& scope, const ScopeReadings& readings, int divisor, int limitTicks) {
    if (readings.linkState != 1 || !scope.recording)
        return false;
    if (scope.tickPhase == 0)
        takeSamples(scope.traces, readings);
    scope.tickPhase = incremented(scope.tickPhase);
    scope.elapsedTicks = incremented(scope.elapsedTicks);
    // With divisor 5 the phase runs 1, 2, 3, 4, 0. A divisor of 0, which scanRateDivisor gives for
    // an unlisted row, is reached at once, so a sample is taken on each tick.
    if (reached(scope.tickPhase, divisor))
        scope.tickPhase = 0;
    if (!reached(scope.elapsedTicks, limitTicks))
        return false;
    stopRecording(scope);
    return true;
}

std::bitset<kScopeDeviceCount> sampleTick(const ScopeDeviceAccess& device, int divisor, int limitTicks) {
    std::bitset<kScopeDeviceCount> stopped;
    for (int d = 0; d < kScopeDeviceCount; ++d) {
        const ScopeDevice current = device(d);
        if (current.scope && acquisitionTick(*current.scope, current.readings, divisor, limitTicks))
            stopped.set(static_cast<std::size_t>(d));
    }
    return stopped;
}
