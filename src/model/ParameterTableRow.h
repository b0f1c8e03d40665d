// The texts of one catalogue row as the table of all parameters shows them:
// identifier, name, value, raw byte, legal range, default, where the value
// came from, and for a bit mask its bits.
#pragma once

#include "model/DeviceValues.h"
#include "model/ParameterCatalogue.h"

#include <string>

struct ParameterTableRow {
    std::string identifier; // "П%02X"
    std::string name;
    // The value, byte and bits are empty for a byte never read or whose read
    // failed (ParameterState::known).
    std::string valueText;   // formatValue of the row's flags and byte
    std::string rawText;     // "0x%02X" of the stored byte
    std::string rangeText;   // "min … max", or the legal values when few
    std::string defaultText; // formatValue of the default
    std::string originText;
    std::string bitsText; // the mask's bits, most significant first; empty for a non-mask
    bool reserved = false;
    bool writable = false;
};

// Rows whose value is a set of independent bits (masks, inversions, enables).
bool isMaskRow(const ParameterDescriptor& row);
// A row the edit dialog can set: every row with a legal range.
bool isWritableRow(const ParameterDescriptor& row);

// Where a value came from, for every status (not only the ones the group
// panel notes).
std::string parameterOriginText(ParameterState state);

// Catalogue row `row` (0..104) of `values`.
ParameterTableRow parameterTableRow(const DeviceValues& values, int row);

// A filter text matches a row when it is empty, when it is part of the row's
// name (letter case ignored for ASCII), or when it names the row's number:
// "1A", "П1A", "0x1A" or "p1a" for 0x1A. Spaces around it are ignored.
bool rowMatchesFilter(const ParameterDescriptor& row, const std::string& filter);
