// The texts of the all-parameters table and its filter.
#include "model/ParameterTableRow.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

TEST(ParameterTableRow, EveryRowOnceInRowOrder) {
    // Nothing has been read into these values, so the test also shows that identifiers, names and
    // the writable mark depend on the catalogue alone.
    const DeviceValues values;
    std::set<std::string> identifiers;
    int reserved = 0;
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterTableRow texts = parameterTableRow(values, row);
        EXPECT_EQ(texts.name, catalogueRow(row).name);
        // The set drops duplicates, so reaching kParameterCount entries at the end proves that
        // each identifier is unique.
        identifiers.insert(texts.identifier);
        reserved += texts.reserved ? 1 : 0;
        EXPECT_EQ(texts.writable, !texts.reserved) << row;
    }
    EXPECT_EQ(identifiers.size(), std::size_t{kParameterCount});
    EXPECT_EQ(reserved, 9);
    // The identifier comes from the parameter number, 0x0E, not from the row, 92.
    EXPECT_EQ(parameterTableRow(values, 92).identifier, "П0E");
    // The АПВ rows belong to no group but are ordinary writable rows.
    for (int row = 75; row <= 81; ++row) {
        EXPECT_EQ(rowGroup(row), -1);
        EXPECT_TRUE(parameterTableRow(values, row).writable);
    }
}

TEST(ParameterTableRow, ValueRangeDefaultAndBits) {
    DeviceValues values;
    values.parameterValues[17] = 0x9C; // signed, -100..100
    values.parameterValues[14] = 0xFA; // two decimals
    values.parameterValues[0] = 0x05;  // mask 0..15
    values.parameterValues[73] = 0x2A; // mask 0..63
    values.parameterValues[8] = 0x11;  // reserved
    // Without a status that holds a value, the value, byte and bits asserted below would be empty.
    for (ParameterState& state : values.parameterStates)
        state.status = ParameterStatus::Read;

    const ParameterTableRow offset = parameterTableRow(values, 17);
    EXPECT_EQ(offset.valueText, "-100");
    EXPECT_EQ(offset.rawText, "0x9C");
    EXPECT_EQ(offset.rangeText, "-100 … 100");
    EXPECT_EQ(offset.defaultText, "0");
    EXPECT_EQ(offset.bitsText, "");

    const ParameterTableRow gain = parameterTableRow(values, 14);
    EXPECT_EQ(gain.valueText, " 2.50");
    // Range and default texts carry no leading space, unlike the value text just above.
    EXPECT_EQ(gain.rangeText, "0.00 … 2.50");
    EXPECT_EQ(gain.defaultText, "1.00");

    // The number of digits follows from the row's maximum: 15 needs four, so 0x05 becomes 0101,
    // and 63 needs six, so 0x2A becomes 101010. Leading zeros stay, which keeps each bit in a
    // fixed place.
    EXPECT_EQ(parameterTableRow(values, 0).bitsText, "0101");
    EXPECT_EQ(parameterTableRow(values, 73).bitsText, "101010");
    EXPECT_EQ(parameterTableRow(values, 75).bitsText, "00");    // АПВ enables, 0..3
    EXPECT_EQ(parameterTableRow(values, 38).rangeText, "0, 1"); // a short range lists its values
    EXPECT_EQ(parameterTableRow(values, 96).rangeText, "0, 1, 2");

    const ParameterTableRow reserved = parameterTableRow(values, 8);
    EXPECT_TRUE(reserved.reserved);
    EXPECT_FALSE(reserved.writable);
    EXPECT_EQ(reserved.rangeText, "резерв");
    EXPECT_EQ(reserved.valueText, "");
    // A reserved row has no value text, but its raw byte is still shown once it was read.
    EXPECT_EQ(reserved.rawText, "0x11");
}

// Only a value the table got is shown: a byte never read or whose read
// failed is a placeholder, so its value, byte and bits stay empty.
TEST(ParameterTableRow, ShowsNoValueByteOrBitsForAByteItDidNotGet) {
    // A failed write still counts as shown because the table holds the value that was to be
    // written; a failed read left nothing to show.
    const struct {
        ParameterStatus status;
        bool shown;
    } cases[] = {
        {ParameterStatus::NotRead, false},    {ParameterStatus::ReadFailed, false}, {ParameterStatus::Read, true},
        {ParameterStatus::Written, true},     {ParameterStatus::Edited, true},      {ParameterStatus::Loaded, true},
        {ParameterStatus::WriteFailed, true},
    };
    for (const auto& c : cases) {
        DeviceValues values;
        values.parameterValues[0] = 0x05; // a mask
        // The reserved row follows the same rule for its raw byte, although it takes another path
        // for its other texts.
        values.parameterValues[8] = 0x11; // reserved
        for (ParameterState& state : values.parameterStates)
            state.status = c.status;
        const ParameterTableRow mask = parameterTableRow(values, 0);
        EXPECT_EQ(mask.valueText, c.shown ? " 5" : "") << int(c.status);
        EXPECT_EQ(mask.rawText, c.shown ? "0x05" : "") << int(c.status);
        EXPECT_EQ(mask.bitsText, c.shown ? "0101" : "") << int(c.status);
        EXPECT_EQ(mask.rangeText, "0 … 15"); // what the catalogue says stays
        EXPECT_EQ(parameterTableRow(values, 8).rawText, c.shown ? "0x11" : "") << int(c.status);
    }
}

TEST(ParameterTableRow, OriginOfEveryStatus) {
    struct Case {
        ParameterState state;
        const char* text;
    };
    // For the two failed statuses the reason follows after a colon. Edited and WriteFailed start
    // with the same words, so only that reason tells them apart.
    const Case cases[] = {
        {{ParameterStatus::NotRead, ParameterFailure::None}, "не считан"},
        {{ParameterStatus::Read, ParameterFailure::None}, "считан"},
        {{ParameterStatus::Written, ParameterFailure::None}, "записан"},
        {{ParameterStatus::Edited, ParameterFailure::None}, "не записан"},
        {{ParameterStatus::Loaded, ParameterFailure::None}, "загружен, не записан"},
        {{ParameterStatus::ReadFailed, ParameterFailure::NoReply}, "не считан: нет ответа"},
        {{ParameterStatus::WriteFailed, ParameterFailure::BadReply}, "не записан: ошибка ответа"},
    };
    for (const Case& c : cases) {
        DeviceValues values;
        values.parameterStates[40] = c.state;
        EXPECT_EQ(parameterTableRow(values, 40).originText, c.text);
    }
}

TEST(ParameterTableRow, FilterByNumberOrName) {
    struct Case {
        const char* filter;
        int row;
        bool matches;
    };
    // An empty or blank filter matches every row tried here. Otherwise outer spaces are ignored,
    // and the text may be a hex number, bare or after П or 0x, or part of the name in any case. 1A
    // is 26, which lies in row 24, so row 23 must not match. Letters are not carried over between
    // alphabets: "flash" finds the Latin word in row 99, while the Cyrillic spelling does not.
    // "1G" is no hex number and is not in the name either.
    const Case cases[] = {
        {"", 8, true},          {"   ", 0, true},        {"1A", 24, true}, // П1A is row 24
        {"п1a", 24, true},                                                 // Cyrillic prefix, any case
        {"П1A", 24, true},      {"0x1a", 24, true},      {" 1a ", 24, true},       {"1A", 23, false},
        {"0E", 92, true},       {"апв", 75, true}, // Cyrillic case folded
        {"АПВ", 81, true},      {"Апв", 74, false},      {"flash", 99, true},      {"ФЛЕШ", 99, false},
        {"Зарезерв", 65, true}, {"уставки 3", 37, true}, {"уставки 3", 36, false}, {"1G", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowMatchesFilter(catalogueRow(c.row), c.filter), c.matches) << c.filter << " row " << c.row;
}
