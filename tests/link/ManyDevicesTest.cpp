// Eight devices polling at once while the user-interface thread reads their
// snapshots: the sharing must be clean under ThreadSanitizer.
#include "LinkFixture.h"

namespace {
TEST(ManyDevices, EightRelaysPollInParallel) {
    MemoryProfile profile;
    CZELTConfigurationDoc document(profile);
    std::vector<std::unique_ptr<SimulatedRelay>> relays;
    for (int i = 0; i < kDeviceCount; ++i) {
        relays.push_back(std::make_unique<SimulatedRelay>(fastRelay()));
        ASSERT_TRUE(relays.back()->startPty());
        relays.back()->setAnalogValue(6, static_cast<std::int16_t>(1000 + i));
        ASSERT_TRUE(connectToRelay(document.devices[i], *relays.back()));
    }
    // Each device gets its own relay's values, never another's.
    EXPECT_TRUE(waitFor([&] {
        for (int i = 0; i < kDeviceCount; ++i)
            if (document.devices[i].values().analogValues[6] != 1000 + i)
                return false;
        return true;
    }));
    for (int i = 0; i < kDeviceCount; ++i) {
        const DeviceValues values = document.devices[i].values();
        EXPECT_EQ(values.linkState, 1);
        EXPECT_GT(values.stateReplies, 0u);
        ASSERT_TRUE(document.devices[i].writeParameter(0x20, static_cast<std::uint8_t>(10 + i)));
    }
    for (int i = 0; i < kDeviceCount; ++i) {
        document.devices[i].waitUntilWriteDone();
        EXPECT_EQ(relays[i]->parameter(0x20), 10 + i);
    }
}
} // namespace
