// What the relay holds: the 105 parameter bytes, by parameter number, and the
// state bytes and analog words that tests pin over the simulated motor.
#pragma once

#include "sim/RelayDynamics.h"

#include <array>
#include <bitset>
#include <cstdint>

inline constexpr int kRelayParameterCount = 105;

class RelayMemory {
public:
    RelayMemory(); // every parameter at its catalogue default

    static bool validNumber(int number) { return number >= 0 && number < kRelayParameterCount; }
    std::uint8_t parameter(int number) const { return validNumber(number) ? parameters_[number] : 0; }
    void setParameter(int number, std::uint8_t value);
    const std::array<std::uint8_t, kRelayParameterCount>& parameters() const { return parameters_; }

    void pinStateByte(int index, std::uint8_t value);
    void pinAnalogWord(int index, std::int16_t value);
    // The motor's current values with the pinned ones laid over them.
    StateBytes stateBytes(const RelayDynamics& dynamics) const;
    AnalogWords analogWords(const RelayDynamics& dynamics) const;

private:
    std::array<std::uint8_t, kRelayParameterCount> parameters_{};
    StateBytes pinnedState_{};
    std::bitset<kStateByteCount> statePinned_;
    AnalogWords pinnedAnalog_{};
    std::bitset<kAnalogWordCount> analogPinned_;
};
