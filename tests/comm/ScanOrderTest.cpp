// The order of a relay search: the likely speeds and addresses first, every
// pair once.
#include "comm/ScanOrder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {
// Both ends are included, so range(1, 247) gives 247 values; a first above last gives none.
std::vector<int> range(int first, int last) {
    std::vector<int> values;
    for (int v = first; v <= last; ++v)
        values.push_back(v);
    return values;
}

// With {1, 9} last used, speed 1 leads and the others follow from fastest to slowest, each trying
// address 9 and then 1. Only then do the other addresses start, again at speed 1 with {1, 2}.
TEST(ScanOrder, LikelyPairsComeFirstAndEveryPairOnce) {
    struct Case {
        const char* name;
        std::vector<int> speeds, addresses;
        std::optional<ScanProbe> lastUsed;
        std::vector<ScanProbe> head; // the first probes, in order
    } cases[] = {
        {"fastest first, address 1 at each speed",
         range(0, 4),
         range(1, 247),
         std::nullopt,
         {{4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 1}, {4, 2}, {4, 3}}},
        {"last used first, then address 1 and the last address at each speed",
         range(0, 4),
         range(1, 247),
         ScanProbe{1, 9},
         {{1, 9}, {1, 1}, {4, 9}, {4, 1}, {3, 9}, {3, 1}, {2, 9}, {2, 1}, {0, 9}, {0, 1}, {1, 2}}},
        {"a last pair outside the ranges only orders what is in them",
         {0, 2},
         range(5, 7),
         ScanProbe{4, 1},
         {{2, 5}, {2, 6}, {2, 7}, {0, 5}}},
        {"the last speed alone", {0, 2, 2}, {3, 1}, ScanProbe{0, 200}, {{0, 1}, {2, 1}, {0, 3}, {2, 3}}},
    };
    for (const Case& c : cases) {
        const std::vector<ScanProbe> order = scanOrder(c.speeds, c.addresses, c.lastUsed);
        // Must stop the test when it fails, because std::equal below reads as many elements from
        // order as head holds.
        ASSERT_GE(order.size(), c.head.size()) << c.name;
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), order.begin())) << c.name;
        // Repeated speeds count once: {0, 2, 2} with two addresses must give 2 * 2 = 4 probes.
        std::vector<int> speeds = c.speeds, addresses = c.addresses;
        std::sort(speeds.begin(), speeds.end());
        speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
        std::sort(addresses.begin(), addresses.end());
        // The exact size together with a count of one for each pair rules out extra probes, such
        // as a last used pair outside the ranges.
        EXPECT_EQ(order.size(), speeds.size() * addresses.size()) << c.name;
        for (int speed : speeds)
            for (int address : addresses)
                EXPECT_EQ(std::count(order.begin(), order.end(), ScanProbe{speed, address}), 1)
                    << c.name << " " << speed << "/" << address;
    }
}
} // namespace
