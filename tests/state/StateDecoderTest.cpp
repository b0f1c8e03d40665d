/*
 * Checks how the decoder turns a relay's raw record into the texts shown for the eight state
 * items. The tests fill a DeviceValues by hand, through setParameter() and setWord() or directly,
 * and compare the decoded strings. Parameters 0x30 to 0x32 give the scale of the currents, analog
 * words 3 to 6 the currents themselves and words 18 to 21 the motor counters; state bytes 9 to 11
 * and 15 decide the condition.
 */
#include "state/StateDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A parameter as the relay gave it.
void setParameter(DeviceValues& values, int number, std::uint8_t byte, ParameterStatus status = ParameterStatus::Read) {
    values.parameterValues[numberToRow[number]] = byte;
    values.parameterStates[numberToRow[number]].status = status;
}

void setWord(DeviceValues& values, int index, std::uint16_t word) {
    // The record holds signed words. The cast keeps the bit pattern, so 65535 is stored as -1 and
    // the decoder has to read it back as unsigned.
    values.analogValues[index] = static_cast<std::int16_t>(word);
}

std::string valueOf(const DeviceValues& values, StateItem item) {
    std::string name, value;
    EXPECT_TRUE(decodeStateItem(values, static_cast<int>(item), name, value));
    return value;
}

TEST(StateItems, CodesZeroToSevenCarryTheirNamesAndEmptyIdentifierAndNote) {
    const char* names[] = {"Ток фазы А",     "Ток фазы B",      "Ток фазы C", "Средний ток",
                           "Состояние ЗЕЛТ", "Состояние связи", "Моторесурс", "Моторесурс"};
    ASSERT_EQ(stateItemCount(), 8);
    DeviceValues values;
    // With the scale parameters still unread the four currents would carry a note, and the check
    // for an empty note below would fail.
    for (int number : {0x30, 0x31, 0x32})
        setParameter(values, number, 0);
    for (int code = 0; code < stateItemCount(); ++code) {
        // The texts start as "x" so that an output the decoder leaves untouched is noticed.
        std::string identifier = "x", name, value, note = "x";
        ASSERT_TRUE(decodeStateItem(values, code, identifier, name, value, note)) << code;
        EXPECT_EQ(name, names[code]);
        EXPECT_FALSE(value.empty()) << code;
        EXPECT_EQ(identifier, "");
        EXPECT_EQ(note, "");
    }
}

TEST(StateItems, CodesOutsideTheTableFailWithEveryTextEmpty) {
    const DeviceValues values;
    // 8 is the first code past the table; 256 would turn into the valid code 0 if it were cut to a
    // byte, and -1 would index before the table.
    for (int code : {8, 9, 255, 256, -1}) {
        std::string identifier = "x", name = "x", value = "x", note = "x";
        EXPECT_FALSE(decodeStateItem(values, code, identifier, name, value, note)) << code;
        EXPECT_EQ(identifier + name + value + note, "") << code;
    }
}

struct CurrentCase {
    std::uint8_t hundreds, units, decimalCode;
    std::uint16_t raw;
    const char* expected;
};

TEST(StateCurrents, AreScaledByTheLimitAndShownWithTheDecimalPointCode) {
    // The limit is hundreds * 100 + units and the current is raw * limit / 32767, cut to an
    // integer, after which the code places the decimal point. For 5, 0 and raw 16384 that is 16384
    // * 500 / 32767 = 250.008, so 250, or 25.0 with code 1. The last case reaches 65535 * 25755 =
    // 1687853925, which still fits in 32 bits, and gives 51510.
    const CurrentCase cases[] = {
        {5, 0, 1, 16384, "25.0 A"},      {5, 0, 0, 16384, "250 A"},
        {0, 0, 1, 16384, "0.0 A"},                                     // no limit: every current is zero
        {9, 99, 0, 32767, "999 A"},                                    // full scale is the limit itself
        {9, 99, 0, 65535, "1998 A"},                                   // the word is unsigned
        {1, 0, 0, 32766, "99 A"},                                      // the division truncates
        {2, 50, 2, 32767, "2.50 A"},     {9, 99, 3, 32767, "0.999 A"}, // the code is passed through unchecked
        {9, 99, 7, 32767, "999 A"},                                    // an unknown code shows no decimals
        {255, 255, 0, 65535, "51510 A"},                               // bytes past the legal range do not overflow
    };
    for (const CurrentCase& c : cases) {
        DeviceValues values;
        setParameter(values, 0x30, c.hundreds);
        setParameter(values, 0x31, c.units);
        setParameter(values, 0x32, c.decimalCode);
        for (int word = 3; word <= 6; ++word)
            setWord(values, word, c.raw);
        for (StateItem item :
             {StateItem::PhaseCurrentA, StateItem::PhaseCurrentB, StateItem::PhaseCurrentC, StateItem::AverageCurrent})
            EXPECT_EQ(valueOf(values, item), c.expected)
                << "limit " << int(c.hundreds) << "/" << int(c.units) << " raw " << c.raw;
    }
}

TEST(StateCurrents, EachItemReadsItsOwnAnalogWord) {
    const StateItem items[] = {StateItem::PhaseCurrentA, StateItem::PhaseCurrentB, StateItem::PhaseCurrentC,
                               StateItem::AverageCurrent};
    for (int lit = 0; lit < 4; ++lit) {
        DeviceValues values;
        setParameter(values, 0x30, 9);
        setParameter(values, 0x31, 99);
        setParameter(values, 0x32, 0);
        // Only one word is non-zero, so an item reading a neighbour's word would show 999 A in the
        // wrong place.
        setWord(values, 3 + lit, 32767);
        for (int item = 0; item < 4; ++item)
            EXPECT_EQ(valueOf(values, items[item]), item == lit ? "999 A" : "0 A") << lit << " " << item;
    }
}

// The limit and the decimal-point code count only as the relay gave them:
// until then no current is shown as a number, whatever the memory holds.
TEST(StateCurrents, NameTheScaleParametersTheRelayHasNotGiven) {
    using S = ParameterStatus;
    // Only Read and Written count as given by the relay; Loaded, Edited, NotRead and the failed
    // states do not. The note names just the missing parameters and turns to the plural from two
    // on.
    const struct {
        S hundreds, units, decimalCode;
        const char* value;
        const char* note;
    } cases[] = {
        {S::Read, S::Read, S::Read, "250 A", ""},
        {S::Written, S::Read, S::Written, "250 A", ""},
        {S::NotRead, S::NotRead, S::NotRead, "не считан", "не считаны П30, П31, П32"},
        {S::Read, S::Read, S::NotRead, "не считан", "не считан П32"},
        {S::Loaded, S::Read, S::Read, "не считан", "не считан П30"},
        {S::Read, S::Edited, S::ReadFailed, "не считан", "не считаны П31, П32"},
        {S::WriteFailed, S::Read, S::Read, "не считан", "не считан П30"},
    };
    for (const auto& c : cases) {
        DeviceValues values;
        // The bytes form the same valid scale in each case, limit 500 with no decimals, so the
        // status alone decides whether 250 A is shown.
        setParameter(values, 0x30, 5, c.hundreds);
        setParameter(values, 0x31, 0, c.units);
        setParameter(values, 0x32, 0, c.decimalCode);
        for (int word = 3; word <= 6; ++word)
            setWord(values, word, 16384);
        for (int code = 0; code < stateItemCount(); ++code) {
            std::string identifier, name, value, note;
            ASSERT_TRUE(decodeStateItem(values, code, identifier, name, value, note));
            if (code <= static_cast<int>(StateItem::AverageCurrent)) {
                EXPECT_EQ(value, c.value) << code;
                EXPECT_EQ(note, c.note) << code;
            } else {
                EXPECT_EQ(note, "") << code; // only the currents depend on the scale
            }
        }
    }
}

TEST(StateCondition, FollowsTheFixedPriorityOfRunBitsAlarmsAndErrors) {
    const std::string overcurrentAlarm = "Авария: Превышение допустимого тока в фазе(ах) ";
    const std::string noCurrentAlarm = "Авария: Отсутствие тока в фазе(ах) ";
    const std::string overheating = "Авария: Перегрев в фазе(ах) ";
    const std::string overcurrentError = "Ошибка: Превышение допустимого тока в фазе(ах) ";
    const std::string noCurrentError = "Ошибка: Отсутствие тока в фазе(ах) ";
    // Phase bits 0x01 to 0x10 count only with a start bit (0x01 or 0x02) set. Among them 0x02 wins
    // over the rest, 0x04 over 0x01, and 0x01 over 0x08; after them come the mains bit 0x20,
    // forward start and backward start. Only phases with the winning bit are named: 0x10, 0x02 and
    // 0x1D give overcurrent in B alone.
    const struct {
        std::uint8_t run, phaseA, phaseB, phaseC;
        std::string expected;
    } cases[] = {
        {0x00, 0, 0, 0, "Норма"},
        {0x04, 0x02, 0, 0, "Норма"}, // other run bits are no start
        {0x02, 0, 0, 0, "Пуск назад"},
        {0x01, 0, 0, 0, "Пуск вперед"},
        {0x03, 0, 0, 0, "Пуск вперед"},
        {0x00, 0x22, 0, 0, "Авария сети"}, // no phase alarm without a start bit
        {0x00, 0x1F, 0x1F, 0x1F, "Норма"},
        {0x03, 0x20, 0, 0, "Авария сети"},
        {0x00, 0, 0x20, 0x20, "Норма"}, // the mains bit counts in phase A's byte only
        {0x01, 0x02, 0, 0x03, overcurrentAlarm + "A C "},
        {0x02, 0x08, 0x08, 0x08, noCurrentError + "A B C "},
        {0x01, 0x21, 0, 0, overcurrentError + "A "}, // phase errors outrank the mains alarm
        {0x01, 0x09, 0, 0, overcurrentError + "A "},
        {0x01, 0x01, 0x04, 0, overheating + "B "},
        {0x01, 0, 0x04, 0x10, noCurrentAlarm + "C "},
        {0x02, 0x10, 0x02, 0x1D, overcurrentAlarm + "B "},
    };
    for (const auto& c : cases) {
        DeviceValues values;
        values.stateBytes[15] = c.run;
        values.stateBytes[9] = c.phaseA;
        values.stateBytes[10] = c.phaseB;
        values.stateBytes[11] = c.phaseC;
        EXPECT_EQ(valueOf(values, StateItem::DeviceCondition), c.expected)
            << std::hex << "run " << int(c.run) << " phases " << int(c.phaseA) << " " << int(c.phaseB) << " "
            << int(c.phaseC);
    }
}

TEST(StateLink, IsConnectedOnlyForLinkStateOne) {
    // A decoder that merely tested for non-zero would pass with 0 and 1 but take state 2 for a
    // working link.
    const struct {
        std::uint8_t linkState;
        const char* expected;
    } cases[] = {{0, "Не работает"}, {1, "Подключен"}, {2, "Не работает"}};
    for (const auto& c : cases) {
        DeviceValues values;
        values.linkState = c.linkState;
        EXPECT_EQ(valueOf(values, StateItem::LinkCondition), c.expected);
    }
}

TEST(StateMotorCounters, JoinLowAndHighWordsAsUnsigned32BitCounts) {
    // A count is high * 65536 + low: 2 * 65536 + 1 = 131073 hours, and 65536 + 24525 (0x5FCD) =
    // 90061 s, which is 86400 + 3600 + 60 + 1, one of each unit. The second row would turn
    // negative in a signed 32-bit count; 86399 is the last second before a full day.
    const struct {
        std::uint16_t hoursLow, hoursHigh, secondsLow, secondsHigh;
        const char* hours;
        const char* runTime;
    } cases[] = {
        {0x0001, 0x0002, 0x5FCD, 0x0001, "131073 часов", "1 дней 1 час 1 мин 1 сек (90061 сек)"},
        {0x0000, 0x8000, 0xFFFF, 0xFFFF, "2147483648 часов", "49710 дней 6 час 28 мин 15 сек (4294967295 сек)"},
        {0xFFFF, 0x0000, 0x517F, 0x0001, "65535 часов", "0 дней 23 час 59 мин 59 сек (86399 сек)"},
    };
    for (const auto& c : cases) {
        DeviceValues values;
        setWord(values, 18, c.hoursLow);
        setWord(values, 19, c.hoursHigh);
        setWord(values, 20, c.secondsLow);
        setWord(values, 21, c.secondsHigh);
        EXPECT_EQ(valueOf(values, StateItem::MotorHours), c.hours);
        EXPECT_EQ(valueOf(values, StateItem::MotorRunTime), c.runTime);
    }
}

TEST(StateItems, ANeverConnectedRecordShowsNoCurrentsNormalAndNoLink) {
    // A default record has no scale parameter marked as given, so the currents are withheld rather
    // than shown as 0 A, while the condition still reads as normal and the counters as zero.
    const DeviceValues values;
    const char* noScale = "не считан";
    const char* expected[] = {noScale, noScale,       noScale,   noScale,
                              "Норма", "Не работает", "0 часов", "0 дней 0 час 0 мин 0 сек (0 сек)"};
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(valueOf(values, static_cast<StateItem>(code)), expected[code]) << code;
}

} // namespace
