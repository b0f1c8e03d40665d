// What the oscilloscope reads of one device: the link state, the analog words,
// the first state bytes and the two parameters that set the current's full
// scale. The device's owner fills it from its latest replies.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kScopeAnalogWords = 32;
inline constexpr int kScopeStateBytes = 32;

struct ScopeReadings {
    std::uint8_t linkState = 0;                                 // 1 = connected and answering
    std::array<std::int16_t, kScopeAnalogWords> analogValues{}; // as the ReadAnalogValues reply gives them
    std::array<std::uint8_t, kScopeStateBytes> stateBytes{};    // as the ReadState reply gives them
    // The current's full scale is hundreds x 100 + ones, in amperes.
    std::uint8_t currentScaleHundreds = 0; // parameter 0x30
    std::uint8_t currentScaleOnes = 0;     // parameter 0x31
    // Whether the relay gave both in this connection (read, or written and
    // confirmed); until then the current's full scale is not known.
    bool currentScaleKnown = false;
};
