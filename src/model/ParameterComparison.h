// A device's parameters compared with a parameter file's: the rows whose
// value differs, and which of them may be written from the file.
#pragma once

#include "model/DeviceValues.h"
#include "model/ParameterFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct ParameterDifference {
    int row = 0;
    std::uint8_t deviceValue = 0;
    std::uint8_t fileValue = 0;
    // The row can be set (not reserved) and the file's byte lies in its range.
    bool writable = false;
};

// Every non-reserved row, in row order, whose value differs from the file's,
// or that was never read or whose last read or write failed (the relay may
// not hold the value shown).
// Reserved rows are never compared.
std::vector<ParameterDifference> compareWithFile(const DeviceValues& values, const ParameterValues& file);

// True when the byte lies in the row's legal range, read with its signedness.
bool valueInRange(const ParameterDescriptor& row, std::uint8_t value);

// "П50, П51" of the rows, in the order given.
std::string differenceIdentifiers(const std::vector<ParameterDifference>& differences);
