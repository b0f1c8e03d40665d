// Opening and closing a port: settings, COMn mapping, exclusive use, messages.
#include "PortFixture.h"
#include "comm/ModbusFrames.h"
#include "platform/PortNames.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Ports 1 to 30 and speed indices 0 to 4 are kept as given. The rows just outside, 0 with -1 and
// 31 with 5, fall back to port 3 and index 3, which is 57600 baud.
TEST(SerialPortSettings, OutOfRangeValuesBecomeComThreeAndFiftySevenThousand) {
    struct Case {
        int port, speed, expectedPort, expectedSpeed, expectedBaud;
    } cases[] = {
        {0, -1, 3, 3, 57600}, {31, 5, 3, 3, 57600}, {1, 0, 1, 0, 9600}, {30, 4, 30, 4, 115200}, {9, 2, 9, 2, 38400},
    };
    // The constructor and setLineSettings must apply the same limits, so each row goes through
    // both.
    for (const Case& c : cases) {
        SerialPort constructed(c.port, c.speed);
        EXPECT_EQ(constructed.portNumber(), c.expectedPort);
        EXPECT_EQ(constructed.speedIndex(), c.expectedSpeed);
        SerialPort configured;
        configured.setLineSettings(c.port, c.speed);
        EXPECT_EQ(configured.portNumber(), c.expectedPort);
        EXPECT_EQ(configured.baudRate(), c.expectedBaud);
        EXPECT_EQ(configured.portName(), "COM" + std::to_string(c.expectedPort));
    }
    // An unconfigured port starts as COM1 at 19200, which differs from the fallback for bad
    // values. Closing a port that was never opened counts as success.
    SerialPort defaults;
    EXPECT_EQ(defaults.portNumber(), 1);
    EXPECT_EQ(defaults.baudRate(), 19200);
    EXPECT_FALSE(defaults.isOpen());
    EXPECT_TRUE(defaults.closePort());
}

// COMn names resolved through links in a private configuration directory.
class ComMapping : public PortFixture {
protected:
    void SetUp() override {
        PortFixture::SetUp();
        // The value is copied into a string because the setenv below may invalidate the pointer
        // getenv returned.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old)
            savedConfig_ = old;
        // The process id keeps test processes running in parallel out of each other's directory;
        // remove_all clears what an earlier process with the same id may have left.
        configDir_ = fs::temp_directory_path() / ("zelt-config-" + std::to_string(getpid()));
        fs::remove_all(configDir_);
        setenv("XDG_CONFIG_HOME", configDir_.c_str(), 1);
        // Must follow setenv, so that the mapping directory is created under the private
        // configuration and not under the user's own.
        fs::create_directories(portMappingDirectory());
    }
    void TearDown() override {
        PortFixture::TearDown();
        // A variable that was set but empty ends up unset; the XDG rules treat the two alike.
        if (savedConfig_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        // Removes the links themselves without following them, so the devices they point to are
        // untouched.
        fs::remove_all(configDir_);
    }
    // The target need not exist, which the unplugged case relies on. Linking the same number twice
    // in one test would throw.
    void link(int com, const std::string& target) { fs::create_symlink(target, portMappingLink(com)); }

    fs::path configDir_;
    std::string savedConfig_;
};

TEST_F(ComMapping, AComNumberOpensTheLineItIsLinkedToWithItsSpeed) {
    link(5, peer.slavePath());
    SerialPort mapped(5, 4);
    EXPECT_EQ(mapped.resolvedDevicePath(), portMappingLink(5));
    ASSERT_TRUE(mapped.openPort());
    EXPECT_TRUE(prompts.messages().empty());
    // Terminal settings belong to the line and not to one descriptor, so the peer's own slave
    // descriptor shows what openPort has set.
    termios settings{};
    ASSERT_EQ(tcgetattr(peer.slaveFd(), &settings), 0);
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B115200));
    EXPECT_TRUE(settings.c_cflag & CSTOPB);
    // The character size is a field of several bits, so it has to be masked with CSIZE before it
    // is compared with CS8.
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    mapped.closePort();
}

TEST_F(ComMapping, ALineThatCannotBeOpenedIsReportedWithItsReason) {
    // The link exists but leads to nothing, so the failure comes from the device behind it and not
    // from an unmapped COM number.
    link(7, (configDir_ / "unplugged").string());
    SerialPort missing(7, 1);
    EXPECT_FALSE(missing.openPort());
    EXPECT_FALSE(missing.isOpen());
    const auto messages = prompts.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Ошибка открытия порта COM7");
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages[0].buttons, MessageButtons::Ok);
    // The detail names the link, the device it points to, and what to do.
    const std::string& detail = messages[0].detail;
    EXPECT_NE(detail.find(portMappingLink(7) + " -> " + (configDir_ / "unplugged").string()), std::string::npos)
        << detail;
    EXPECT_NE(detail.find("ln -sf"), std::string::npos) << detail;
    EXPECT_EQ(missing.lastOpenError().kind, SerialErrorKind::NotFound);
}

TEST_F(ComMapping, TwoDevicesOnOneComNumberTheSecondIsRefusedTheFirstKeepsWorking) {
    link(2, peer.slavePath());
    peer.serve(answerAll);
    SerialPort first(2, 0), second(2, 0);
    ModbusTransaction state;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    first.addCyclic(&state);
    ASSERT_TRUE(first.openPort());
    // The first port must have completed an exchange before the second tries, so that the refusal
    // meets a line in use.
    ASSERT_TRUE(log().waitForFinished(1));

    EXPECT_FALSE(second.openPort());
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, "Ошибка открытия порта COM2");
    EXPECT_EQ(second.lastOpenError().kind, SerialErrorKind::Busy);

    // Counted after the refusal. One transaction may have been under way at that moment, so two
    // more are awaited to have one that surely started later.
    const std::size_t before = log().finished().size();
    ASSERT_TRUE(log().waitForFinished(before + 2));
    for (const OutcomeRecord& record : log().finished())
        EXPECT_EQ(record.outcome, Outcome::Reply);
    first.closePort();
    EXPECT_TRUE(second.openPort()); // free again once the first has closed
    second.closePort();
}

// flock(1) holds the line locked for its own process and its command's.
TEST_F(PortFixture, ABusyLinesDetailNamesTheProcessesHoldingIt) {
    // A copy, because argv needs writable character pointers and slavePath() returns a const
    // reference.
    std::string path = peer.slavePath();
    char flock[] = "flock", sleepCommand[] = "sleep", seconds[] = "30";
    char* argv[] = {flock, path.data(), sleepCommand, seconds, nullptr};
    // The holder and its sleeping child get a process group of their own (so
    // both end with the test) and no inherited output (CTest waits for every
    // process that holds the test's output open).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group whose id is its own pid; the kill with
    // -holder below depends on this.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t holder = -1;
    const int spawned = posix_spawn(&holder, "/usr/bin/flock", &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself. The check waits until both attribute objects
    // are destroyed, since a failed ASSERT leaves the test at once.
    ASSERT_EQ(spawned, 0);
    bool refused = false;
    // flock takes the lock some time after the spawn, so early opens may still succeed. Up to 300
    // attempts with 10 ms pauses give it about 3 seconds.
    for (int attempt = 0; attempt < 300 && !refused; ++attempt) {
        refused = !port.openPort();
        if (!refused) {
            // A port left open would answer the next openPort with true and a message that it is
            // already connected, so the refusal would never be seen.
            port.closePort();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Taken before the holder is killed; back() is reached only after a refusal, which must have
    // left a message.
    const std::string detail = refused ? prompts.messages().back().detail : std::string();
    // The negative pid signals the whole group, flock and sleep alike. This comes before the
    // assertions, because a failed one would otherwise leave both running for the rest of the 30
    // seconds.
    kill(-holder, SIGTERM);
    waitpid(holder, nullptr, 0);
    ASSERT_TRUE(refused);
    EXPECT_EQ(port.lastOpenError().kind, SerialErrorKind::Busy);
    EXPECT_NE(detail.find("Порт занят: "), std::string::npos) << detail;
    EXPECT_NE(detail.find(std::to_string(holder) + " (flock)"), std::string::npos) << detail;
}

TEST_F(PortFixture, OpeningAnOpenPortSaysSoAndChangesNothing) {
    peer.serve(answerAll);
    ModbusTransaction state;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    port.addCyclic(&state);
    ASSERT_TRUE(port.openPort());
    // The second call returns true because the port is open, even though it also shows a message.
    EXPECT_TRUE(port.openPort());
    const auto messages = prompts.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Порт уже подключен!");
    EXPECT_EQ(messages[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(port.isOpen());
    // Replies still arriving show that the repeated open did not disturb the running session.
    EXPECT_TRUE(log().waitForFinished(2));
}

TEST_F(PortFixture, AReopenedPortServesAgainAndKeepsItsLists) {
    peer.serve(answerAll);
    ModbusTransaction state;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    // Added once, before the first session, so later sessions can poll it only if closePort keeps
    // the list.
    port.addCyclic(&state);
    for (int session = 1; session <= 3; ++session) {
        ASSERT_TRUE(port.openPort());
        // The log is not cleared between sessions, so the awaited totals grow: 2, 4, then 6.
        ASSERT_TRUE(log().waitForFinished(static_cast<std::size_t>(2 * session))) << session;
        EXPECT_TRUE(port.closePort());
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(port.schedulerState(), SchedulerState::Idle);
    }
    // Closing in the middle of a poll must not leave a record with another outcome, so the check
    // covers all three sessions.
    for (const OutcomeRecord& record : log().finished())
        EXPECT_EQ(record.outcome, Outcome::Reply);
}
} // namespace
