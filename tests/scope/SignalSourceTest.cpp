// The nine signal sources read from a device's readings.
#include "scope/SignalSource.h"

#include <gtest/gtest.h>

namespace {

// Checks how a source number turns a device's readings into a sample, a full scale, a count of
// decimals and a unit. Sources 0 to 4 are analog words, scaled so that 32767 becomes 10000;
// sources 5 to 8 are state bits, worth 2000 when set. The two arguments here are the hundreds and
// ones of the current limit, the full scale of the phase and average currents. readSignal()
// returns the sample and fills the scale outputs, readSignalSample() returns the sample alone, and
// the two must agree.
ScopeReadings withParameters(int p30, int p31) {
    ScopeReadings values;
    values.currentScaleHundreds = static_cast<std::uint8_t>(p30);
    values.currentScaleOnes = static_cast<std::uint8_t>(p31);
    return values;
}

TEST(SignalSource, NamesAndCount) {
    const char* names[] = {"Ток фазы A",  "Ток фазы B", "Ток фазы C", "Средний ток", "Аналог. выход",
                           "Пуск вперед", "Пуск назад", "Авария",     "Ошибка",      "Ошибка"};
    EXPECT_EQ(signalSourceCount(), 9);
    // Number 9 has a name but lies outside the count of 9, so it is no selectable source; from 10
    // on the name is the text for a wrong number.
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(signalSourceName(static_cast<std::uint8_t>(n)), names[n]) << n;
    EXPECT_EQ(signalSourceName(10), "Неверный номер");
    EXPECT_EQ(signalSourceName(255), "Неверный номер");
}

TEST(SignalSource, AnalogWordsScaleUnsignedTo10000PerHalfRange) {
    const struct {
        std::uint16_t raw;
        std::int16_t sample;
    } cases[] = {{0, 0}, {1, 0}, {4, 1}, {16384, 5000}, {32767, 10000}, {32768, 10000}, {65535, 20000}};
    // Words from 32768 up are negative in their signed storage but must scale as unsigned: 65535 *
    // 10000 / 32767 is cut to 20000. Small values are cut too, so 1 gives 0 and 4 gives 1.
    for (std::uint8_t source = 0; source <= 4; ++source) {
        for (const auto& c : cases) {
            ScopeReadings values = withParameters(4, 25);
            values.analogValues[3 + source] = static_cast<std::int16_t>(c.raw);
            std::int32_t fullScale = -1, decimals = -1;
            std::string units = "junk";
            EXPECT_EQ(readSignal(values, source, fullScale, decimals, units), c.sample)
                << "source " << int(source) << " raw " << c.raw;
            EXPECT_EQ(readSignalSample(values, source), c.sample);
        }
    }
}

TEST(SignalSource, EachSourceReadsOnlyItsOwnWordOrBit) {
    ScopeReadings values = withParameters(0, 0);
    // Each word holds its own value, so a read one word off shows: source 2 takes word 5 and gives
    // 1525, while word 4 would give 1220.
    for (int word = 0; word < 32; ++word)
        values.analogValues[word] = static_cast<std::int16_t>(word * 1000);
    for (std::uint8_t source = 0; source <= 4; ++source)
        EXPECT_EQ(readSignalSample(values, source), (3 + source) * 1000 * 10000 / 32767) << int(source);

    // Every state byte full of bits except the ones a discrete source reads.
    values.stateBytes.fill(0xFF);
    // The cleared bits are 0x01 and 0x02 for sources 5 and 6, 0x40 for source 7, and 0x01 with
    // 0x08 in three bytes for source 8.
    values.stateBytes[15] = 0xFC;
    values.stateBytes[8] = 0xBF;
    values.stateBytes[9] = values.stateBytes[10] = values.stateBytes[11] = 0xF6;
    for (std::uint8_t source = 5; source <= 8; ++source)
        EXPECT_EQ(readSignalSample(values, source), 0) << int(source);
}

// Source 8 combines bits of several bytes; two set at once (0x09) still give 2000, not a sum.
TEST(SignalSource, DiscreteSourcesGive2000WhenTheirBitIsSet) {
    const struct {
        std::uint8_t source;
        int stateByte;
        std::uint8_t bits;
    } cases[] = {{5, 15, 0x01}, {6, 15, 0x02}, {7, 8, 0x40}, {8, 9, 0x01}, {8, 10, 0x08}, {8, 11, 0x01}, {8, 11, 0x09}};
    for (const auto& c : cases) {
        ScopeReadings values;
        values.stateBytes[c.stateByte] = c.bits;
        EXPECT_EQ(readSignalSample(values, c.source), 2000) << int(c.source) << " byte " << c.stateByte;
    }
}

TEST(SignalSource, ScaleOfEachSourceAndClearedOutputsForUnknownNumbers) {
    const ScopeReadings values = withParameters(4, 25); // limit 425 A, no decimals applied
    const struct {
        std::uint8_t source;
        std::int32_t fullScale;
        std::int32_t decimals;
        const char* units;
    } cases[] = {{0, 425, 0, "A"}, {3, 425, 0, "A"}, {4, 10000, 2, "%"}, {5, 5, 0, ""},
                 {8, 5, 0, ""},    {9, 0, 0, ""},    {10, 0, 0, ""},     {255, 0, 0, ""}};
    for (const auto& c : cases) {
        // Start values that no source produces, so an output left unwritten fails the comparison.
        std::int32_t fullScale = -1, decimals = -1;
        std::string units = "junk";
        ScopeReadings high = values;
        // Every analog word is now 65535 and every state bit is set, so an unknown source that
        // read anything would not return 0.
        high.analogValues.fill(-1);
        high.stateBytes.fill(0xFF);
        const std::int16_t sample = readSignal(high, c.source, fullScale, decimals, units);
        EXPECT_EQ(fullScale, c.fullScale) << int(c.source);
        EXPECT_EQ(decimals, c.decimals) << int(c.source);
        EXPECT_EQ(units, c.units) << int(c.source);
        if (c.source > 8) {
            EXPECT_EQ(sample, 0);
        }
    }
}

TEST(SignalSource, TraceSourceNumbersOutsideAByteAreInvalid) {
    EXPECT_EQ(signalNumberOf(3), 3);
    EXPECT_EQ(signalNumberOf(-1), 255);
    // A plain cast to a byte would turn 259 into 3, a valid source.
    EXPECT_EQ(signalNumberOf(256 + 3), 255);
}

} // namespace
