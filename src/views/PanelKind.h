// The seven right-hand panels, numbered as the view indexes them. The same
// number is the node kind in the device tree's item data.
#pragma once

#include <cstdint>

enum class PanelKind : std::uint8_t {
    Summary = 0,
    Connection = 1,
    State = 2,
    ParameterSets = 3,
    GroupParameters = 4,
    Oscilloscope = 5,
    AllParameters = 6,
};

inline constexpr int kPanelCount = 7;

constexpr int panelIndex(PanelKind kind) { return static_cast<int>(kind); }
