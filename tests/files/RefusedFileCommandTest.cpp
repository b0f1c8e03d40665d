// zeltctl given a path that names no regular file, run as the real program:
// every command that reads or writes a user's file refuses it on stderr with
// a failing exit code, without waiting on it and without touching it.
#include "ProgramRun.h"
#include "SimulatorProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Ends a zeltctl that waits on a FIFO after all, so that the run fails
// instead of hanging.
constexpr int kKillAfterMs = 30000;

class RefusedFileCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "refused-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder = templ;
        fifo = (folder / "pipe").string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    }
    void TearDown() override { fs::remove_all(folder); }

    static ProgramResult zeltctl(const std::vector<std::string>& args) {
        RunOptions options;
        options.killAfterMs = kKillAfterMs;
        return runProgram(ZELTCTL_PATH, args, options);
    }

    fs::path folder;
    std::string fifo;
};

// A FIFO with no writer: an ordinary open would wait for one for ever.
TEST_F(RefusedFileCommandTest, CommandsReadingAFileRefuseAFifo) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"prm", "show", fifo}, 1},
        {{"prm", "diff", fifo, fifo}, 2},
        {{"osc", "show", fifo}, 1},
        {{"osc", "csv", fifo}, 1},
        // Refused before the port is opened, so none is needed.
        {{"write-all", "--in", fifo, "--port", (folder / "no-such-line").string()}, 1},
    };
    for (const auto& c : cases) {
        const ProgramResult run = zeltctl(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << " " << c.args[1] << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.args[0];
        EXPECT_NE(run.err.find(fifo + ": not a regular file (a FIFO)"), std::string::npos) << run.err;
    }
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(RefusedFileCommandTest, ReadAllRefusesToReplaceADeviceOrAFifoAndLeavesItAsItIs) {
    const std::string device = (folder / "device").string();
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const int mknodError = errno;
    SimulatorProcess sim({"--pty", "--baud", "115200"});
    const std::string pty = sim.waitForPty();
    ASSERT_FALSE(pty.empty());

    std::vector<std::pair<std::string, const char*>> targets = {{fifo, "a FIFO"}};
    if (haveDevice)
        targets.emplace_back(device, "a character device");
    for (const auto& [path, kind] : targets) {
        const ProgramResult run = zeltctl({"read-all", "--port", pty, "--baud", "115200", "--out", path});
        EXPECT_NE(run.exitCode, 0) << path;
        EXPECT_NE(run.exitCode, -1) << path << ": did not end";
        EXPECT_NE(run.err.find("cannot write " + path + ": not a regular file (" + kind + ")"), std::string::npos)
            << run.err;
    }
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), haveDevice ? 2 : 1);
    if (!haveDevice)
        GTEST_SKIP() << "mknod not permitted here (" << std::strerror(mknodError) << "); the FIFO was checked";
    ASSERT_EQ(::lstat(device.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(info.st_rdev, makedev(1, 3));
}

} // namespace
