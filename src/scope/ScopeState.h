// A device's oscilloscope: the panel's list rows, the acquisition counters,
// the four traces and the recording flag. A DeviceRecord holds one.
#pragma once

#include "scope/ScopeTrace.h"

#include <array>
#include <cstdint>

using ScopeTraces = std::array<ScopeTrace, kScopeTraceCount>;

// Four traces as a device starts with them, each in its own default colour.
ScopeTraces defaultScopeTraces();

struct ScopeState {
    std::uint8_t gridStepIndex = 0;
    std::uint8_t recordLengthIndex = 0;
    std::uint8_t scanRateIndex = 0;
    std::int32_t tickPhase = 0;    // ticks since the last sample, 0..divisor-1
    std::int32_t elapsedTicks = 0; // ticks since the recording started
    ScopeTraces traces = defaultScopeTraces();
    bool recording = false;
    std::int32_t firstShownSample = 0; // horizontal scroll position
};

// The data side of a start: every trace, enabled or not, gets the start time
// and loses its samples; the counters and the scroll position go to 0.
void startRecording(ScopeState& scope, std::int64_t nowSeconds);
void startRecording(ScopeState& scope); // now = the wall clock
// The samples stay for drawing and saving.
void stopRecording(ScopeState& scope);
