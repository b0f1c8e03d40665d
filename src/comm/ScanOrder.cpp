/*
 * Builds the probe list in two sweeps over the speeds, first with the likely addresses and then
 * with the rest, so that each pair appears once.
 */
#include "comm/ScanOrder.h"

#include <algorithm>
#include <functional>

namespace {
std::vector<int> sortedUnique(std::vector<int> values, bool descending) {
    if (descending)
        std::sort(values.begin(), values.end(), std::greater<>());
    else
        std::sort(values.begin(), values.end());
    // std::unique drops only equal neighbours, which is why the values are sorted first.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// `values` with `first` moved to the front when it is among them.
std::vector<int> withFirst(std::vector<int> values, std::optional<int> first) {
    if (const auto found = first ? std::find(values.begin(), values.end(), *first) : values.end();
        found != values.end())
        std::rotate(values.begin(), found, found + 1);
    return values;
}

bool contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}
} // namespace

std::vector<ScanProbe> scanOrder(const std::vector<int>& speedIndices, const std::vector<int>& addresses,
                                 std::optional<ScanProbe> lastUsed) {
    const std::vector<int> speeds =
        withFirst(sortedUnique(speedIndices, true), lastUsed ? std::optional(lastUsed->speedIndex) : std::nullopt);
    const std::vector<int> all = sortedUnique(addresses, false);
    // Speeds {0, 1}, addresses {1, 2, 3} and last used {0, 2} give likely = {2, 1} and the order
    // (0,2) (0,1) (1,2) (1,1) (0,3) (1,3).
    std::vector<int> likely;
    for (const std::optional<int> candidate :
         {lastUsed ? std::optional(lastUsed->address) : std::nullopt, std::optional(1)})
        if (candidate && contains(all, *candidate) && !contains(likely, *candidate))
            likely.push_back(*candidate);

    std::vector<ScanProbe> order;
    order.reserve(speeds.size() * all.size());
    for (int speed : speeds)
        for (int address : likely)
            order.push_back({speed, address});
    for (int speed : speeds)
        for (int address : all)
            if (!contains(likely, address))
                order.push_back({speed, address});
    return order;
}
