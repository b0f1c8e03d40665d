/*
 * Checks the texts shown for a device's parameters and live values. Each test fills a DeviceValues
 * by hand, calls a format function that writes through its reference arguments, and compares the
 * results exactly, spaces included. A group and position lead to a catalogue row or live value
 * entry, and that entry tells which stored byte or word is read and how it is worded. The output
 * strings start with filler words, so a test can tell an argument that was cleared from one that
 * was left alone.
 */
#include "model/DeviceValueTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The two fillers mark two expectations for a failed formatParameter call: the number must survive
// as "keep", while "stale" in the name and value must be cleared.
struct Texts {
    std::string number = "keep";
    std::string name = "stale";
    std::string value = "stale";
    const ParameterDescriptor* descriptor = nullptr;
};
} // namespace

// Values are kept by catalogue row: parameter 0x0E lives in row 92, while
// row 14 (= 0x0E as an index) holds parameter 0x10.
TEST(DeviceValueTexts, ParameterIsReadByCatalogueRow) {
    DeviceValues values;
    values.parameterValues[92] = 7;
    // A decoy: code that used the parameter number as a row index would show 99 instead of 7.
    values.parameterValues[0x0E] = 99;
    Texts t;
    // Group 9 starts at row 92, so position 0 reaches parameter 0x0E.
    ASSERT_TRUE(formatParameter(values, 9, 0, t.number, t.name, t.value, t.descriptor));
    EXPECT_EQ(t.number, "П0E");
    EXPECT_EQ(t.name, "Номинал измерения тока (старшая часть)");
    EXPECT_EQ(t.value, " 7");
    EXPECT_EQ(t.descriptor, &catalogueRow(92));

    ASSERT_TRUE(formatParameterValue(values, 0x0E, 0x00, t.value));
    EXPECT_EQ(t.value, " 7");
    // 0x21 combines the sign bit 0x01 with 0x20 for two decimals, so the same byte 7 now reads
    // 0.07.
    ASSERT_TRUE(formatParameterValue(values, 0x0E, 0x21, t.value)); // the caller's flags apply
    EXPECT_EQ(t.value, " 0.07");
}

TEST(DeviceValueTexts, ParameterUsesItsRowsFlags) {
    DeviceValues values;
    // Group 2 starts at row 14, so row 17 is position 3. 0x9C is 156, and 156 - 256 gives -100.
    values.parameterValues[17] = 0x9C; // signed offset, parameter 0x13
    values.parameterValues[14] = 0xFA; // two decimals, parameter 0x10
    Texts t;
    ASSERT_TRUE(formatParameter(values, 2, 3, t.number, t.name, t.value, t.descriptor));
    EXPECT_EQ(t.number, "П13");
    EXPECT_EQ(t.value, "-100");
    ASSERT_TRUE(formatParameter(values, 2, 0, t.number, t.name, t.value, t.descriptor));
    EXPECT_EQ(t.number, "П10");
    EXPECT_EQ(t.value, " 2.50");
}

TEST(DeviceValueTexts, ParameterOutsideAGroupFails) {
    const DeviceValues values;
    struct Case {
        int group;
        int position;
    };
    // Group 9 has 13 rows, positions 0 to 12, so position 13 is the first one past its end. The
    // negative cases make sure that neither index is used before it is checked.
    for (const Case c : {Case{9, 13}, Case{0, 4}, Case{10, 0}, Case{-1, 0}, Case{2, -1}}) {
        Texts t;
        EXPECT_FALSE(formatParameter(values, c.group, c.position, t.number, t.name, t.value, t.descriptor))
            << c.group << "/" << c.position;
        EXPECT_EQ(t.number, "keep");
        EXPECT_EQ(t.name, "");
        EXPECT_EQ(t.value, "");
        EXPECT_EQ(t.descriptor, nullptr);
    }
    // Unlike formatParameter, this call leaves the value untouched when it fails. The last
    // parameter number is 0x68, or 104, so 105 is one too far.
    std::string value = "keep";
    EXPECT_FALSE(formatParameterValue(values, 105, 0, value));
    EXPECT_FALSE(formatParameterValue(values, -1, 0, value));
    EXPECT_EQ(value, "keep");
}

TEST(DeviceValueTexts, StateByteLiveValuesShowHexBytes) {
    DeviceValues values;
    values.stateBytes[2] = 0xA5;
    values.stateBytes[11] = 0x1F;
    Texts t;
    // Live values have no identifier, so even a successful call must empty this string.
    std::string id = "stale";
    ASSERT_TRUE(formatLiveValue(values, 0, 0, id, t.name, t.value));
    EXPECT_EQ(id, "");
    EXPECT_EQ(t.name, "Состояние дискретных входов");
    EXPECT_EQ(t.value, "0xA5");
    ASSERT_TRUE(formatLiveValue(values, 7, 2, id, t.name, t.value));
    EXPECT_EQ(t.name, "Состояние фазы С");
    EXPECT_EQ(t.value, "0x1F");
}

// Group 2's first live value is analog word 3; 32767 is full scale.
TEST(DeviceValueTexts, AnalogLiveValuesShowPercent) {
    struct Case {
        std::int16_t word;
        const char* text;
    };
    // Percent is word * 100 / 32767, rounded to two decimals: 327 gives 0.998, shown as 1.00, and
    // -32768 gives -100.003, shown as -100.00. The word -1 rounds to zero but keeps its minus
    // sign. Shorter texts are padded with a space, so " 1.00" is as wide as "50.00".
    const Case cases[] = {
        {32767, "100.00 %"}, {16384, "50.00 %"}, {327, " 1.00 %"},      {0, " 0.00 %"},
        {-1, "-0.00 %"},     {-327, "-1.00 %"},  {-32768, "-100.00 %"},
    };
    for (const Case& c : cases) {
        DeviceValues values;
        values.analogValues[3] = c.word;
        Texts t;
        std::string id = "stale";
        ASSERT_TRUE(formatLiveValue(values, 2, 0, id, t.name, t.value));
        EXPECT_EQ(t.value, c.text) << c.word;
        EXPECT_EQ(t.name, "Состояние входа A");
        EXPECT_EQ(id, "");
    }
}

TEST(DeviceValueTexts, LiveValueOutsideAGroupFails) {
    const DeviceValues values;
    struct Case {
        int group;
        int position;
    };
    // Group 9 has no live values, so even position 0 fails there; group 2 has four, so position 4
    // is just past its end.
    for (const Case c : {Case{9, 0}, Case{2, 4}, Case{10, 0}, Case{-1, 0}, Case{0, -1}}) {
        std::string id = "stale", name = "stale", value = "stale";
        EXPECT_FALSE(formatLiveValue(values, c.group, c.position, id, name, value)) << c.group << "/" << c.position;
        // The joined text is empty only if all three strings were cleared.
        EXPECT_EQ(id + name + value, "");
    }
}
