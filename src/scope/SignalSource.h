// The nine signals a trace can record, read from a device's readings.
// A sample is a signed 16-bit number in which 10000 is the source's full scale:
// analogue readings lie in 0..20000, discrete ones are 0 or 2000.
#pragma once

#include "scope/ScopeReadings.h"

#include <cstdint>
#include <string>

enum class SignalSource : std::uint8_t {
    CurrentA = 0,
    CurrentB = 1,
    CurrentC = 2,
    AverageCurrent = 3,
    AnalogOutput = 4,
    RunForward = 5,
    RunBackward = 6,
    Alarm = 7,
    Error = 8,
};

inline constexpr std::uint8_t kSignalSourceCount = 9;
inline constexpr std::int16_t kDiscreteHigh = 2000; // one grid division

std::uint8_t signalSourceCount();
// 0..8 the source's name; 9 "Ошибка"; 10..255 "Неверный номер".
std::string signalSourceName(std::uint8_t number);

// The sample of source `number`, and its scale: full scale, decimals and unit
// text (UTF-8). The outputs are cleared first; a number above 8 yields 0 and
// leaves them cleared.
// False for a current source while the relay has not given the current's
// full scale (ScopeReadings::currentScaleKnown): readSignal's full scale of
// 0 then stands for nothing.
bool signalScaleKnown(const ScopeReadings& readings, std::uint8_t number);
std::int16_t readSignal(const ScopeReadings& readings, std::uint8_t number, std::int32_t& fullScale,
                        std::int32_t& decimals, std::string& units);
// The sample alone, as readSignal computes it.
std::int16_t readSignalSample(const ScopeReadings& readings, std::uint8_t number);
// A trace's int32 source as a readSignal number: anything outside 0..255 is invalid.
std::uint8_t signalNumberOf(std::int32_t source);
