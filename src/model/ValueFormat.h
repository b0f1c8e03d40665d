// Texts of parameter values, parameter numbers and scaled integers. All texts
// are UTF-8.
#pragma once

#include <cstdint>
#include <string>

// A parameter byte under its row's flags: sign (or a space) first, then the
// magnitude with the implied decimal places, e.g. " 15", "-100", " 2.50", " 0.005".
std::string formatValue(std::uint8_t flags, std::uint8_t value);

// An integer with 1..3 implied decimal places (any other count: none),
// always followed by one space, e.g. "12.34 ", "-0.5 ", "7 ".
std::string formatScaled(std::int32_t value, std::uint8_t decimals);

// "П%02X" of a parameter number, e.g. "П1A".
std::string formatParameterNumber(std::uint16_t number);
