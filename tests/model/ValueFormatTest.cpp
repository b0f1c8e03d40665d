/*
 * Checks three text functions against tables of exact results: parameter bytes read through their
 * flags, 32-bit integers with a decimal point put in, and parameter numbers. Spaces are part of
 * the results: a parameter value that is not negative starts with one, and a scaled integer ends
 * with one.
 */
#include "model/ValueFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(ValueFormat, ParameterValueTexts) {
    struct Case {
        std::uint8_t flags;
        std::uint8_t value;
        const char* text;
    };
    // Bit 0x01 makes the byte signed, and the bits in 0x30 give the number of decimals, 0 to 3.
    // For 0x5A that part is 0x10, so the byte 10 becomes 1.0.
    const Case cases[] = {
        {0x00, 15, " 15"},    {0x00, 0, " 0"},       {0x01, 0x9C, "-100"},   {0x01, 0x80, "-128"},
        {0x00, 0x80, " 128"}, {0x01, 0x7F, " 127"},  {0x01, 0xFF, "-1"},     {0x89, 0x9C, "-100"},
        {0x10, 16, " 1.6"},   {0x5A, 0x0A, " 1.0"},  {0x11, 0xFF, "-0.1"},   {0x20, 250, " 2.50"},
        {0x20, 10, " 0.10"},  {0xA8, 0xFA, " 2.50"}, {0x21, 0xFB, "-0.05"},  {0x20, 255, " 2.55"},
        {0x30, 5, " 0.005"},  {0x30, 255, " 0.255"}, {0x30, 0x07, " 0.007"}, {0x31, 0x80, "-0.128"},
        {0xC2, 5, " 5"}, // bits outside the sign and the decimals change nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatValue(c.flags, c.value), c.text)
            << "flags 0x" << std::hex << int(c.flags) << " value 0x" << int(c.value);
}

TEST(ValueFormat, ScaledIntegerTexts) {
    // This value has no positive counterpart in 32 bits, so simply negating it to format the
    // digits would overflow.
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int32_t value;
        std::uint8_t decimals;
        const char* text;
    };
    // Only 1 to 3 decimals place a point; 4 and 255 are treated like 0. Small values get leading
    // zeros, so 5 with three decimals gives 0.005.
    const Case cases[] = {
        {1234, 2, "12.34 "},
        {-5, 1, "-0.5 "},
        {5, 3, "0.005 "},
        {7, 0, "7 "},
        {7, 4, "7 "},
        {-7, 255, "-7 "},
        {0, 2, "0.00 "},
        {-1234, 3, "-1.234 "},
        {-100, 2, "-1.00 "},
        {120, 1, "12.0 "},
        {highest, 1, "214748364.7 "},
        {lowest, 0, "-2147483648 "},
        {lowest, 3, "-2147483.648 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatScaled(c.value, c.decimals), c.text) << c.value << " with " << int(c.decimals);
}

TEST(ValueFormat, ParameterNumberIsCyrillicPeAndUpperHex) {
    // The escape takes exactly four hex digits, so the "1A" after it remains ordinary text.
    EXPECT_EQ(formatParameterNumber(0x1A), "\u041F1A");
    EXPECT_EQ(formatParameterNumber(0x0E), "П0E");
    EXPECT_EQ(formatParameterNumber(0x68), "П68");
}
