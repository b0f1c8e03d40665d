/*
 * Turns parameter bytes, scaled integers and parameter numbers into short texts by choosing a
 * printf format and splitting a magnitude with / and %. The sign is separated from the magnitude
 * first, so that a value such as -0.5, whose whole part is zero, still shows its minus.
 */
#include "model/ValueFormat.h"

#include "model/ParameterCatalogue.h"

#include <cstdio>

namespace {
template <typename... Args>
std::string printed(const char* format, Args... args) {
    char text[48];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}
} // namespace

std::string formatValue(std::uint8_t flags, std::uint8_t value) {
    // With SignedFlag set, 0x80..0xFF stand for -128..-1: 0x9C is 156, so m is 256 - 156 = 100 and
    // the sign '-'.
    const bool negative = (flags & SignedFlag) && value >= 0x80;
    const int m = negative ? 256 - value : value;
    const char sign = negative ? '-' : ' ';
    switch (flags & DecimalsField) {
    case 0x10:
        return printed("%c%d.%01d", sign, m / 10, m % 10);
    case 0x20:
        return printed("%c%d.%02d", sign, m / 100, m % 100);
    case 0x30:
        // A byte's magnitude is at most 255, so with three decimals the whole part is always 0.
        return printed("%c0.%03d", sign, m);
    default:
        return printed("%c%d", sign, m);
    }
}

std::string formatScaled(std::int32_t value, std::uint8_t decimals) {
    // Widened so that the magnitude of the most negative value stays exact.
    const long long m = value < 0 ? -static_cast<long long>(value) : value;
    const char* sign = value < 0 ? "-" : "";
    switch (decimals) {
    case 1:
        return printed("%s%lld.%01lld ", sign, m / 10, m % 10);
    case 2:
        return printed("%s%lld.%02lld ", sign, m / 100, m % 100);
    case 3:
        return printed("%s%lld.%03lld ", sign, m / 1000, m % 1000);
    default:
        return printed("%s%lld ", sign, m);
    }
}

std::string formatParameterNumber(std::uint16_t number) { return printed("П%02X", static_cast<unsigned>(number)); }
