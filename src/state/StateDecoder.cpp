#include "state/StateDecoder.h"

#include "model/ValueFormat.h"

#include <cinttypes>
#include <cstdio>

namespace {

constexpr const char* kItemNames[kStateItemCount] = {
    "Ток фазы А", // Cyrillic А; the B and C below are Latin
    "Ток фазы B", "Ток фазы C", "Средний ток", "Состояние ЗЕЛТ", "Состояние связи", "Моторесурс", "Моторесурс",
};

// Analog words: currents of phases A, B, C and the average, then the two
// 32-bit counters as low word, high word.
constexpr int kFirstCurrentWord = 3;
constexpr int kHoursLowWord = 18;
constexpr int kSecondsLowWord = 20;
constexpr std::int64_t kFullScaleRaw = 32767; // the raw value of the current limit

// State bytes: per-phase status of A, B, C, and the run status.
constexpr int kPhaseStatusByte = 9;
constexpr int kRunStatusByte = 15;
constexpr std::uint8_t kForwardStart = 0x01;
constexpr std::uint8_t kReverseStart = 0x02;
constexpr std::uint8_t kMainsAlarm = 0x20; // in phase A's byte only

// Parameters that scale the currents.
constexpr int kLimitHundreds = 0x30;
constexpr int kLimitUnits = 0x31;
constexpr int kDecimalPointCode = 0x32;

struct PhaseCondition {
    std::uint8_t bit;
    const char* text; // ends in a space; the phase letters follow
};

// Strongest first: the first condition present in any phase is shown.
constexpr PhaseCondition kPhaseConditions[] = {
    {0x02, "Авария: Превышение допустимого тока в фазе(ах) "},
    {0x10, "Авария: Отсутствие тока в фазе(ах) "},
    {0x04, "Авария: Перегрев в фазе(ах) "},
    {0x01, "Ошибка: Превышение допустимого тока в фазе(ах) "},
    {0x08, "Ошибка: Отсутствие тока в фазе(ах) "},
};

std::uint16_t analogWord(const DeviceValues& values, int index) {
    return static_cast<std::uint16_t>(values.analogValues[index]);
}

std::uint32_t analogCounter(const DeviceValues& values, int lowWord) {
    return static_cast<std::uint32_t>(analogWord(values, lowWord + 1)) << 16 | analogWord(values, lowWord);
}

// Without the limit and the decimal-point code no current can be told: the
// text names the parameters still to be read instead of showing a number.
std::string missingScaleText(const DeviceValues& values) {
    std::string missing;
    int count = 0;
    for (int number : {kLimitHundreds, kLimitUnits, kDecimalPointCode}) {
        // A value loaded from a file or edited here need not be the relay's,
        // and the relay scales its currents by its own.
        if (values.parameterState(number).onRelay())
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "П%02X", number);
        missing += (count++ ? ", " : "") + std::string(name);
    }
    if (count == 0)
        return {};
    return (count == 1 ? "не считан " : "не считаны ") + missing;
}

bool isCurrent(int code) {
    return code >= static_cast<int>(StateItem::PhaseCurrentA) && code <= static_cast<int>(StateItem::AverageCurrent);
}

std::string currentText(const DeviceValues& values, int phase) {
    if (!missingScaleText(values).empty())
        return "не считан";
    const std::int64_t raw = analogWord(values, kFirstCurrentWord + phase);
    const std::int64_t limit = values.parameter(kLimitHundreds) * 100 + values.parameter(kLimitUnits);
    // At most 25755 * 65535 / 32767 even for out-of-range parameter bytes.
    const auto amperes = static_cast<std::int32_t>(limit * raw / kFullScaleRaw);
    return formatScaled(amperes, values.parameter(kDecimalPointCode)) + "A";
}

std::string phaseLetters(const DeviceValues& values, std::uint8_t bit) {
    static constexpr const char* kLetters[3] = {"A ", "B ", "C "};
    std::string letters;
    for (int phase = 0; phase < 3; ++phase)
        if (values.stateBytes[kPhaseStatusByte + phase] & bit)
            letters += kLetters[phase];
    return letters;
}

std::string conditionText(const DeviceValues& values) {
    const std::uint8_t run = values.stateBytes[kRunStatusByte];
    // Phase errors and alarms count only while the motor is started.
    if (run & (kForwardStart | kReverseStart)) {
        for (const PhaseCondition& condition : kPhaseConditions) {
            std::string letters = phaseLetters(values, condition.bit);
            if (!letters.empty())
                return condition.text + letters;
        }
    }
    if (values.stateBytes[kPhaseStatusByte] & kMainsAlarm)
        return "Авария сети";
    if (run & kForwardStart)
        return "Пуск вперед";
    if (run & kReverseStart)
        return "Пуск назад";
    return "Норма";
}

// The counters are unsigned 32-bit: they are printed as such, so a count past
// 2^31 does not turn negative.
std::string motorHoursText(const DeviceValues& values) {
    char text[48];
    std::snprintf(text, sizeof text, "%" PRIu32 " часов", analogCounter(values, kHoursLowWord));
    return text;
}

std::string motorRunTimeText(const DeviceValues& values) {
    const std::uint32_t s = analogCounter(values, kSecondsLowWord);
    char text[128];
    std::snprintf(text, sizeof text,
                  "%" PRIu32 " дней %" PRIu32 " час %" PRIu32 " мин %" PRIu32 " сек (%" PRIu32 " сек)", s / 86400,
                  s % 86400 / 3600, s % 3600 / 60, s % 60, s);
    return text;
}

std::string itemValue(const DeviceValues& values, StateItem item) {
    switch (item) {
    case StateItem::PhaseCurrentA:
    case StateItem::PhaseCurrentB:
    case StateItem::PhaseCurrentC:
    case StateItem::AverageCurrent:
        return currentText(values, static_cast<int>(item));
    case StateItem::DeviceCondition:
        return conditionText(values);
    case StateItem::LinkCondition:
        return values.linkState == 1 ? "Подключен" : "Не работает";
    case StateItem::MotorHours:
        return motorHoursText(values);
    case StateItem::MotorRunTime:
        return motorRunTimeText(values);
    }
    return {};
}

} // namespace

int stateItemCount() { return kStateItemCount; }

bool stateItemFresh(const DeviceValues& values, int code) {
    switch (static_cast<StateItem>(code)) {
    case StateItem::LinkCondition:
        return true;
    case StateItem::DeviceCondition:
        return values.stateFresh();
    default:
        return values.analogFresh();
    }
}

bool decodeStateItem(const DeviceValues& values, int code, std::string& identifier, std::string& name,
                     std::string& value, std::string& note) {
    identifier.clear();
    note.clear();
    if (!decodeStateItem(values, code, name, value))
        return false;
    if (isCurrent(code))
        note = missingScaleText(values);
    return true;
}

bool decodeStateItem(const DeviceValues& values, int code, std::string& name, std::string& value) {
    name.clear();
    value.clear();
    if (code < 0 || code >= kStateItemCount)
        return false;
    name = kItemNames[code];
    value = itemValue(values, static_cast<StateItem>(code));
    return true;
}
