// One of a device's four oscilloscope traces: what it records, how it is
// scaled and drawn, when its recording started, and its samples.
#pragma once

#include "scope/OscillogramBuffer.h"

#include <cstdint>
#include <span>
#include <string>

inline constexpr int kScopeTraceCount = 4;
// The colour of a trace on its own, 0x00BBGGRR (grey).
inline constexpr std::uint32_t kDefaultTraceColour = 0x7F7F7F;
// A device's traces 0..3 start in red, blue, purple and orange: apart from
// each other, from the green grid and on the pale background.
inline constexpr std::uint32_t kDefaultTraceColours[] = {0x0000FF, 0xFF0000, 0x800080, 0x0080FF};
inline constexpr const char* kDefaultTraceUnits = "    ";

// Local 1979-11-30 00:00:00 (standard time), so that the time labels of a
// trace that never recorded start at "00:00:00".
std::int64_t defaultTraceStartTime();

struct ScopeTrace {
    bool enabled = false;
    bool active = false;        // the highlighted trace
    std::int32_t source = 0;    // SignalSource number 0..8
    std::int32_t offset = 0;    // half grid divisions; only the low 16 bits count, signed
    std::int32_t fullScale = 0; // the value of 10000 sample units, in units of the last decimal
    std::int32_t decimals = 0;  // 0..3; only the low byte counts
    // False while the relay has not given a current source's full scale
    // (fullScale is then 0 and means nothing). Not kept in the oscillogram
    // file: a loaded recording's scale counts as given.
    bool scaleKnown = true;
    std::string units = kDefaultTraceUnits; // UTF-8
    std::uint32_t colour = kDefaultTraceColour;
    std::int64_t startTime = defaultTraceStartTime(); // seconds since 1970 UTC
    OscillogramBuffer buffer;

    // Appends a sample only while the trace is enabled.
    bool push(std::int16_t sample) { return enabled && buffer.push(sample); }
    bool append(std::span<const std::int16_t> samples) { return enabled && buffer.append(samples); }
    std::int16_t offsetPosition() const { return static_cast<std::int16_t>(offset & 0xFFFF); }
    std::uint8_t decimalPlaces() const { return static_cast<std::uint8_t>(decimals & 0xFF); }
};
