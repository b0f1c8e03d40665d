/*
 * Translates a device's raw readings into the samples and scales that traces store. A source
 * number selects the signal: readSignalSample picks an analog word or state bits, and readSignal
 * sets the full scale, decimals and units before calling it for the value. The range comparisons
 * rely on the order of the SignalSource values: currents, then the analog output, then the
 * discrete signals.
 */
#include "scope/SignalSource.h"

#include <array>

namespace {

// The letters A, B, C of the phase names and the unit "A" are Latin.
constexpr std::array<const char*, kSignalSourceCount> kNames = {
    "Ток фазы A",  "Ток фазы B", "Ток фазы C", "Средний ток", "Аналог. выход",
    "Пуск вперед", "Пуск назад", "Авария",     "Ошибка",
};

constexpr int kFirstCurrentWord = 3; // sources 0..4 read analog words 3..7
constexpr int kRunStateByte = 15;
constexpr int kAlarmStateByte = 8;
constexpr std::uint8_t kErrorBits = 0x09;
constexpr std::int32_t kDiscreteFullScale = 5;
constexpr std::int32_t kAnalogOutputFullScale = 10000;

// An analog word taken unsigned: 32767 gives 10000, 65535 gives 20000.
std::int16_t analogSample(const ScopeReadings& readings, int word) {
    // The 16-bit cast stops a negative word from sign-extending; the largest product, 65535 x
    // 10000 = 655350000, still fits 32 bits.
    const std::uint32_t raw = static_cast<std::uint16_t>(readings.analogValues[word]);
    return static_cast<std::int16_t>(raw * 10000u / 32767u);
}

std::int16_t discrete(bool high) { return high ? kDiscreteHigh : std::int16_t{0}; }

bool errorFlagged(const ScopeReadings& readings) {
    const auto& bytes = readings.stateBytes;
    return ((bytes[9] | bytes[10] | bytes[11]) & kErrorBits) != 0;
}

std::int32_t currentFullScale(const ScopeReadings& readings) {
    return readings.currentScaleHundreds * 100 + readings.currentScaleOnes;
}

} // namespace

std::uint8_t signalSourceCount() { return kSignalSourceCount; }

std::string signalSourceName(std::uint8_t number) {
    if (number < kSignalSourceCount)
        return kNames[number];
    return number == kSignalSourceCount ? "Ошибка" : "Неверный номер";
}

std::int16_t readSignalSample(const ScopeReadings& readings, std::uint8_t number) {
    // A number above 8 matches no case and ends at the final return of 0.
    switch (static_cast<SignalSource>(number)) {
    case SignalSource::CurrentA:
    case SignalSource::CurrentB:
    case SignalSource::CurrentC:
    case SignalSource::AverageCurrent:
    case SignalSource::AnalogOutput:
        return analogSample(readings, kFirstCurrentWord + number);
    case SignalSource::RunForward:
        return discrete(readings.stateBytes[kRunStateByte] & 0x01);
    case SignalSource::RunBackward:
        return discrete(readings.stateBytes[kRunStateByte] & 0x02);
    case SignalSource::Alarm:
        return discrete(readings.stateBytes[kAlarmStateByte] & 0x40);
    case SignalSource::Error:
        return discrete(errorFlagged(readings));
    }
    return 0;
}

bool signalScaleKnown(const ScopeReadings& readings, std::uint8_t number) {
    // Only sources 0..3 depend on the relay's parameters; any higher number, an invalid one
    // included, gives true.
    return number > static_cast<std::uint8_t>(SignalSource::AverageCurrent) || readings.currentScaleKnown;
}

std::int16_t readSignal(const ScopeReadings& readings, std::uint8_t number, std::int32_t& fullScale,
                        std::int32_t& decimals, std::string& units) {
    units.clear();
    fullScale = 0;
    decimals = 0;
    if (number >= kSignalSourceCount)
        return 0;
    if (number <= static_cast<std::uint8_t>(SignalSource::AverageCurrent)) {
        fullScale = currentFullScale(readings);
        units = "A";
    } else if (number == static_cast<std::uint8_t>(SignalSource::AnalogOutput)) {
        fullScale = kAnalogOutputFullScale;
        // Two decimals make 10000 read as 100.00 %, so a sample of 5000 stands for 50.00 %.
        decimals = 2;
        units = "%";
    } else {
        // With 5 as full scale, the high sample 2000 reads as 2000 x 5 / 10000 = 1.
        fullScale = kDiscreteFullScale;
    }
    return readSignalSample(readings, number);
}

std::uint8_t signalNumberOf(std::int32_t source) {
    // Plain truncation would turn 256 into 0 and record phase A's current; 0xFF lies above the
    // last source, so it samples as 0.
    return source >= 0 && source <= 0xFF ? static_cast<std::uint8_t>(source) : std::uint8_t{0xFF};
}
