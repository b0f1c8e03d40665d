/*
 * Checks how typed text becomes a parameter byte. legalValues lists the bytes a row allows
 * together with their texts, and parseParameterValue accepts an entry only if it equals one of
 * those texts, with or without the leading space. Real catalogue rows serve most cases, and two
 * made-up descriptors add three decimals and an inverted range.
 */
#include "model/ValueParser.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
// Takes a parameter number, not a row. The number indexes numberToRow unchecked, so it must lie
// within 0 to 104.
const ParameterDescriptor& parameter(int number) { return catalogueRow(numberToRow[number]); }

constexpr ParameterDescriptor kThreeDecimals{0, 0x30, 0, 255, 0, "three decimals"};
// The minimum 10 lies above the maximum 5, so no value is legal, not even 7, which lies between
// them.
constexpr ParameterDescriptor kEmptyRange{0, 0x00, 10, 5, 10, "inverted range"};
} // namespace

TEST(ValueParser, LegalValuesAscendWithTheirTexts) {
    const auto gain = legalValues(parameter(0x10)); // 0..250, two decimals
    ASSERT_EQ(gain.size(), 251u);
    EXPECT_EQ(gain.front().text, " 0.00");
    EXPECT_EQ(gain[10].text, " 0.10");
    EXPECT_EQ(gain.back().text, " 2.50");
    EXPECT_EQ(gain.back().value, 250);

    // The list ascends by signed value, not by byte: it starts at 0x9C, passes 0 at index 100 and
    // ends at 0x64, which makes 100 + 100 + 1 entries.
    const auto offset = legalValues(parameter(0x13)); // signed -100..100
    ASSERT_EQ(offset.size(), 201u);
    EXPECT_EQ(offset.front().text, "-100");
    EXPECT_EQ(offset.front().value, 0x9C);
    EXPECT_EQ(offset[100].text, " 0");
    EXPECT_EQ(offset[100].value, 0);
    EXPECT_EQ(offset.back().text, " 100");
    EXPECT_EQ(offset.back().value, 0x64);

    // The upper limit is the largest byte, so a loop counting in a byte would wrap to 0 and never
    // end.
    const auto full = legalValues(parameter(0x04)); // the whole unsigned byte
    ASSERT_EQ(full.size(), 256u);
    EXPECT_EQ(full.back().value, 255);

    ASSERT_EQ(legalValues(parameter(0x08)).size(), 1u); // reserved: 0..0
    EXPECT_TRUE(legalValues(kEmptyRange).empty());
}

TEST(ValueParser, EntryMustMatchALegalTextExactly) {
    struct Case {
        const ParameterDescriptor* row;
        const char* text;
        std::optional<std::uint8_t> value;
    };
    const ParameterDescriptor* gain = &parameter(0x10);   // 0..250, two decimals
    const ParameterDescriptor* offset = &parameter(0x13); // signed -100..100
    const ParameterDescriptor* delay = &parameter(0x45);  // 0..250, one decimal
    // An empty optional means the entry is refused. The decimals must be complete, so 1.5 fails
    // where 1.50 gives 150. One leading space is accepted because the listed text has it; " -5"
    // fails because negative texts are listed without one. -5 is stored as 256 - 5 = 251, or 0xFB.
    const Case cases[] = {
        {gain, " 0.10", 10},
        {gain, "0.10", 10},
        {gain, " 1.50", 150},
        {gain, "1.50", 150},
        {gain, "2.50", 250},
        {gain, "1.5", {}},
        {gain, "01.50", {}},
        {gain, "+1.50", {}},
        {gain, "1,50", {}},
        {gain, "2.51", {}},
        {gain, "  1.50", {}},
        {gain, "1.50 ", {}},
        {gain, "", {}},
        {gain, " ", {}},
        {gain, "-0.10", {}},
        {offset, "-5", 0xFB},
        {offset, " -5", {}},
        {offset, "5", 5},
        {offset, "-100", 0x9C},
        {offset, "100", 0x64},
        {offset, "-101", {}},
        {offset, "101", {}},
        {offset, "-0", {}},
        {offset, "0", 0},
        {delay, "1.0", 10},
        {delay, "1", {}},
        {delay, "25.0", 250},
        {&parameter(0x08), "0", 0},
        {&parameter(0x08), "1", {}},
        {&kThreeDecimals, "0.255", 255},
        {&kThreeDecimals, " 0.005", 5},
        {&kThreeDecimals, ".005", {}},
        {&kEmptyRange, "7", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseParameterValue(*c.row, c.text), c.value) << c.row->name << " '" << c.text << "'";
}
