// The oscilloscope's 100 ms acquisition step. Whoever drives it (the view's
// timer, a command-line recording loop) passes the scan-rate divisor and the
// recording-length limit, which the panel's lists hold for all devices.
#pragma once

#include "scope/ScopeReadings.h"
#include "scope/ScopeState.h"

#include <bitset>
#include <cstdint>
#include <functional>

inline constexpr int kScopeDeviceCount = 8;
inline constexpr int kScanRateCount = 5;
inline constexpr int kRecordLengthCount = 5;
inline constexpr int kTicksPerMinute = 600;

// Ticks between two samples for scan-rate row 0..4 ("10 Гц" 1 .. "1/5 Гц" 50);
// 0 for any other row.
int scanRateDivisor(int row);
// Minutes of recording-length row 0..4 ("10 мин" 10 .. "24 часа" 1440); 0 otherwise.
int recordLengthMinutes(int row);
int recordLengthTicks(int row); // minutes x 600

// Copies full scale, decimals and units of the trace's source, and whether
// the relay gave that scale, from a connected device's readings.
void storeSignalScale(ScopeTrace& trace, const ScopeReadings& readings);
// The same for all four traces, as the panel does before a start, so that
// the recording carries its scale into the file.
void storeSignalScales(ScopeTraces& traces, const ScopeReadings& readings);

// One tick of one device. Does nothing unless the device is connected
// (linkState 1) and recording; otherwise samples every enabled trace when the
// phase is 0, then advances the phase and the elapsed ticks. Sample i falls on
// tick 1 + i x divisor. Returns true when this tick reached the limit and
// stopped the recording. Both comparisons are unsigned, as the list values are.
bool acquisitionTick(ScopeState& scope, const ScopeReadings& readings, int divisor, int limitTicks);

// What the tick needs of device 0..7: its scope state (null to skip it) and a
// snapshot of its readings.
struct ScopeDevice {
    ScopeState* scope = nullptr;
    ScopeReadings readings;
};
using ScopeDeviceAccess = std::function<ScopeDevice(int device)>;

// The tick for devices 0..7 in order. Bit d of the result is set when device d
// reached its limit on this tick, so the caller can run the panel's stop step
// for the device it shows.
std::bitset<kScopeDeviceCount> sampleTick(const ScopeDeviceAccess& device, int divisor, int limitTicks);
