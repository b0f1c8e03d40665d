// The order in which a search for a relay tries the speeds and addresses of
// one line. The common cases come first: the speed and address last used,
// then address 1 (and the last address) at each speed from the fastest, and
// only then every other address, speed by speed.
#pragma once

#include <optional>
#include <vector>

struct ScanProbe {
    int speedIndex = 0; // 0..4, as SerialPort::baudForIndex
    int address = 1;    // 1..247
    bool operator==(const ScanProbe&) const = default;
};

// Every pair of `speedIndices` and `addresses` once. A `lastUsed` pair whose
// speed or address is not among them only orders what is.
std::vector<ScanProbe> scanOrder(const std::vector<int>& speedIndices, const std::vector<int>& addresses,
                                 std::optional<ScanProbe> lastUsed = std::nullopt);
