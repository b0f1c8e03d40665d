// A parameter's legal values as the edit dialog offers them, and the rule by
// which an entered text becomes a parameter byte.
#pragma once

#include "model/ParameterCatalogue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Shown when an entered text matches none of a parameter's legal values.
inline constexpr const char* kInvalidParameterValueText = "Введено неверное значение параметра!";

struct LegalValue {
    std::string text;   // formatValue of the row's flags and byte
    std::uint8_t value; // the stored byte (two's complement when signed)
};

// minimum..maximum of the row, read with its signedness, in ascending order;
// empty when the minimum lies above the maximum.
std::vector<LegalValue> legalValues(const ParameterDescriptor& row);

// The byte whose legal-value text equals `text` exactly, after one space is put
// in front of a text that starts with neither a space nor '-'; nullopt when
// no legal value has that text.
std::optional<std::uint8_t> parseParameterValue(const ParameterDescriptor& row, const std::string& text);
