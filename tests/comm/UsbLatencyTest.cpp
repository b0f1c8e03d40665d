// The latency-timer warning, read from a sysfs-like tree of real files.
#include "platform/UsbLatency.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Gives each test an empty directory tree that stands in for sysfs. The process id in its name
// keeps test programs running at the same time apart.
class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("zelt-sysfs-" + std::to_string(getpid()));
        // Clears what an earlier run with the same process id may have left; a path that does not
        // exist is no error here.
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Writes <root>/<tty>/<relative> with `contents`.
    void writeFile(const std::string& tty, const std::string& relative, const std::string& contents) {
        const fs::path path = root_ / tty / relative;
        // An output stream creates files but no directories, so "device/latency_timer" needs its
        // "device" directory first.
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the contents are on file
        // before the code under test reads them.
        std::ofstream(path) << contents;
    }
    std::string root() const { return root_.string(); }

    fs::path root_;
};

TEST_F(FakeSysfs, WarnsAboutATimerAboveFourMillisecondsAndSaysHowToFixIt) {
    // The limit itself is accepted: 4 gives no warning, 16 does. An unreadable value or a missing
    // timer file also gives none.
    struct Case {
        const char* tty;
        const char* file;
        const char* value;
        bool warns;
    } cases[] = {
        {"ttyUSB0", "device/latency_timer", "16\n", true},
        {"ttyUSB1", "device/latency_timer", "4\n", false},
        {"ttyUSB2", "device/latency_timer", "1\n", false},
        {"ttyUSB3", "latency_timer", "16\n", true}, // parent of device/
        {"ttyUSB4", "device/latency_timer", "junk", false},
        {"ttyS0", "device/other", "16", false},
    };
    for (const Case& c : cases) {
        writeFile(c.tty, c.file, c.value);
        // Writing a timer file directly under the tty creates no "device" directory, so it is
        // added to complete the layout.
        if (std::string(c.file) == "latency_timer")
            fs::create_directories(root_ / c.tty / "device");
        const auto warning = latencyWarning(root(), c.tty);
        ASSERT_EQ(warning.has_value(), c.warns) << c.tty;
        if (!warning)
            continue;
        EXPECT_NE(warning->text.find(c.tty), std::string::npos);
        EXPECT_NE(warning->text.find("16"), std::string::npos);
        // The advice must name the timer file actually found, so that the command can be used as
        // printed.
        EXPECT_NE(warning->detail.find("echo 1 > " + latencyTimerPath(root(), c.tty)), std::string::npos);
        EXPECT_NE(warning->detail.find("udev"), std::string::npos);
    }
    EXPECT_FALSE(latencyWarning(root(), "ttyACM9").has_value());
    EXPECT_FALSE(latencyWarning(root(), "../ttyUSB0").has_value());
}

TEST_F(FakeSysfs, TheTtyNameIsTakenAfterFollowingLinks) {
    writeFile("dev", "ttyUSB7", "");
    // The link has a name unlike its target, so a result of "ttyUSB7" can only come from following
    // it.
    fs::create_symlink(root_ / "dev" / "ttyUSB7", root_ / "COM4");
    EXPECT_EQ(ttyNameOf((root_ / "COM4").string()), "ttyUSB7");
    EXPECT_EQ(ttyNameOf((root_ / "missing").string()), "");
}
} // namespace
