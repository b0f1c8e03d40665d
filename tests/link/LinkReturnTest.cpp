// A relay whose line goes away (the simulator stopped, an adapter unplugged)
// and comes back at the same path: the link is lost and returns by itself,
// without Disconnect and Connect.
#include "LinkFixture.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
void pointLink(const fs::path& link, const std::string& target) {
    const fs::path fresh = link.string() + ".new";
    fs::remove(fresh);
    fs::create_symlink(target, fresh);
    fs::rename(fresh, link);
}

TEST(LinkReturn, TheLinkComesBackWhenTheRelaysLineReturns) {
    const fs::path directory = fs::temp_directory_path() / ("zelt-link-return-" + std::to_string(getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    const fs::path link = directory / "COM";

    ScopedScriptedPrompts prompts;
    MemoryProfile profile;
    CZELTConfigurationDoc document(profile);
    DeviceRecord& record = document.devices[0];
    auto relay = std::make_unique<SimulatedRelay>(fastRelay());
    ASSERT_TRUE(relay->startPty());
    relay->setAnalogValue(6, 111);
    pointLink(link, relay->ptyPath());
    record.modbusAddress = 1;
    ASSERT_TRUE(record.connect({1, 4, link.string()}));
    ASSERT_TRUE(waitFor([&] { return record.values().analogValues[6] == 111; }));

    relay.reset(); // its pseudo-terminal closes under the open port
    ASSERT_TRUE(waitFor([&] { return record.values().linkState == 0; }));

    SimulatedRelay back(fastRelay());
    ASSERT_TRUE(back.startPty());
    back.setAnalogValue(6, 222);
    pointLink(link, back.ptyPath());
    EXPECT_TRUE(
        waitFor([&] { return record.values().linkState == 1 && record.values().analogValues[6] == 222; }, 5000));
    EXPECT_TRUE(record.isPortOpen());
    EXPECT_TRUE(prompts.messages().empty());
    record.disconnect();
    fs::remove_all(directory);
}
} // namespace
