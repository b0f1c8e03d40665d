// The zelt-sim program itself: the PTY line, the COMn link in the port
// mapping, clean ends on signals and the refusal of bad command lines.
#include "RelayLineClient.h"
#include "SimulatorProcess.h"

#include "comm/ModbusFrames.h"
#include "platform/PortNames.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

std::string ptyFrom(const std::string& line) { return line.rfind("PTY ", 0) == 0 ? line.substr(4) : std::string(); }

bool answersRead(const std::string& path) {
    RelayLineClient client(path);
    ModbusTransaction t = makeRequest(TransactionKind::ReadParameter, 1, 0x64);
    client.exchange(t);
    return client.isOpen() && checkModbusReply(t.tag, t) && t.reply[4] == 16;
}

// A temporary XDG_CONFIG_HOME, removed with everything in it.
class ConfigHome {
public:
    ConfigHome() {
        char pattern[] = "/tmp/zelt-sim-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ConfigHome() { fs::remove_all(path); }
    EnvironmentOverrides environment() const { return {{"XDG_CONFIG_HOME", path}}; }
    std::string linkFor(int com) const { return path + "/ZELT Configurator/ports/COM" + std::to_string(com); }
    std::string path;
};

TEST(SimProgram, EndsCleanlyOnSigtermAndSigint) {
    for (int sig : {SIGTERM, SIGINT}) {
        SimulatorProcess sim({"--pty"});
        const std::string pty = ptyFrom(sim.readLine());
        ASSERT_FALSE(pty.empty());
        EXPECT_TRUE(answersRead(pty));
        sim.signal(sig);
        EXPECT_EQ(sim.wait(), 0) << "signal " << sig;
    }
}

TEST(SimProgram, ComOptionLinksThePtyForTheRunOnly) {
    ConfigHome home;
    SimulatorProcess sim({"--com", "4"}, home.environment());
    const std::string pty = ptyFrom(sim.readLine());
    ASSERT_FALSE(pty.empty());
    const std::string link = home.linkFor(4);
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), pty);
    EXPECT_TRUE(answersRead(link)); // the way the configurator reaches COM4
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(SimProgram, ComOptionReplacesAStaleLinkButNoOtherFile) {
    ConfigHome home;
    fs::create_directories(home.path + "/ZELT Configurator/ports");
    fs::create_symlink("/nonexistent/pts", home.linkFor(2));
    {
        SimulatorProcess sim({"--com", "2"}, home.environment());
        const std::string pty = ptyFrom(sim.readLine());
        ASSERT_FALSE(pty.empty());
        EXPECT_EQ(fs::read_symlink(home.linkFor(2)), pty);
        sim.signal(SIGTERM);
        EXPECT_EQ(sim.wait(), 0);
    }
    std::ofstream(home.linkFor(3)) << "keep me";
    SimulatorProcess refused({"--com", "3"}, home.environment());
    EXPECT_EQ(refused.readLine(), "");
    EXPECT_NE(refused.wait(), 0);
    ASSERT_TRUE(fs::is_regular_file(home.linkFor(3)));
    std::ifstream kept(home.linkFor(3));
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "keep me");
}

// A link whose target exists belongs to a simulator still running or to a
// real line: a second simulator leaves it alone and exits with the reason.
TEST(SimProgram, ComOptionRefusesALinkWhoseTargetExists) {
    ConfigHome home;
    SimulatorProcess first({"--com", "5"}, home.environment());
    const std::string pty = ptyFrom(first.readLine());
    ASSERT_FALSE(pty.empty());
    fs::create_symlink("/dev/null", home.linkFor(6)); // stands for a real line

    RunOptions options;
    options.environment = home.environment();
    options.killAfterMs = 10000;
    for (const auto& [com, target] : {std::pair{5, pty}, std::pair{6, std::string("/dev/null")}}) {
        const ProgramResult second = runProgram(simulatorProgramPath(), {"--com", std::to_string(com)}, options);
        EXPECT_EQ(second.exitCode, 1) << "COM" << com;
        EXPECT_EQ(second.out, "") << "COM" << com;
        EXPECT_NE(second.err.find("already points to " + target), std::string::npos) << second.err;
        EXPECT_EQ(fs::read_symlink(home.linkFor(com)), target) << "COM" << com;
    }
    EXPECT_TRUE(answersRead(home.linkFor(5))); // the first simulator still serves through it

    // Once the link points elsewhere it is no longer the first simulator's to remove.
    fs::remove(home.linkFor(5));
    fs::create_symlink("/dev/null", home.linkFor(5));
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(fs::read_symlink(home.linkFor(5)), "/dev/null");
}

TEST(SimProgram, BadCommandLineExits64AndHelpExits0) {
    SimulatorProcess bad({"--pty", "--drop", "2"});
    EXPECT_EQ(bad.wait(), 64);
    SimulatorProcess help({"--help"});
    EXPECT_NE(help.readLine().find("zelt-sim"), std::string::npos);
    EXPECT_EQ(help.wait(), 0);
}

// The slave side of a pseudo-terminal opened here stands in for a serial
// device; the test speaks on its master side.
TEST(SimProgram, PortOptionServesAnExistingLine) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    char name[128] = {};
    ASSERT_EQ(grantpt(master) | unlockpt(master) | ptsname_r(master, name, sizeof name), 0);
    SimulatorProcess sim({"--port", name, "--address", "3"});
    ASSERT_EQ(sim.readLine(), std::string("PORT ") + name);

    const Bytes request = requestBytes(makeRequest(TransactionKind::ReadState, 3));
    ASSERT_EQ(write(master, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    Bytes reply;
    pollfd entry{master, POLLIN, 0};
    while (reply.size() < 36 && poll(&entry, 1, 2000) > 0) {
        std::uint8_t buffer[64];
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count <= 0)
            break;
        reply.insert(reply.end(), buffer, buffer + count);
    }
    ModbusTransaction t = makeRequest(TransactionKind::ReadState, 3);
    std::copy(reply.begin(), reply.end(), t.reply);
    t.replyLength = static_cast<std::int32_t>(reply.size());
    EXPECT_TRUE(checkModbusReply(t.tag, t));
    EXPECT_EQ(reply[0], 3);
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait(), 0);
    close(master);

    SimulatorProcess missing({"--port", "/nonexistent/ttyUSB9"});
    EXPECT_EQ(missing.readLine(), "");
    EXPECT_EQ(missing.wait(), 1);
}
} // namespace
