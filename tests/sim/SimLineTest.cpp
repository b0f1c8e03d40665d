// The relay's line over its life: clients that come and go, a line that
// disappears, and a stop in the middle of a delayed reply.
#include "RelayOnPty.h"

#include "comm/ModbusFrames.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;

bool readsDefault(RelayLineClient& client) {
    ModbusTransaction t = makeRequest(TransactionKind::ReadParameter, 1, 0x00);
    client.exchange(t);
    return checkModbusReply(t.tag, t) && t.reply[4] == 15;
}

// Takes user and system time of the whole process over all its threads, so whatever the relay
// object does inside this test program is included.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(SimLine, ServesEachClientThatOpensThePtyInTurn) {
    SimulatedRelay relay;
    ASSERT_TRUE(relay.startPty());
    // The client goes out of scope at the end of each round, so the relay has to keep its line and
    // go on serving after nobody holds the other end.
    for (int round = 0; round < 3; ++round) {
        RelayLineClient client(relay.ptyPath());
        ASSERT_TRUE(client.isOpen());
        EXPECT_TRUE(readsDefault(client)) << "client " << round;
    }
    EXPECT_TRUE(relay.isRunning());
    // A restart opens a fresh pseudo-terminal; the memory stays.
    relay.setParameter(0x00, 3);
    ASSERT_TRUE(relay.startPty());
    RelayLineClient client(relay.ptyPath());
    ModbusTransaction t = makeRequest(TransactionKind::ReadParameter, 1, 0x00);
    client.exchange(t);
    EXPECT_EQ(t.reply[4], 3);
}

TEST(SimLine, ALineThatGoesAwayEndsServingWithoutSpinning) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    char name[128] = {};
    ASSERT_EQ(grantpt(master) | unlockpt(master) | ptsname_r(master, name, sizeof name), 0);
    SimulatedRelay relay;
    ASSERT_TRUE(relay.startOnPath(name)) << relay.lastError();
    EXPECT_EQ(relay.ptyPath(), name);
    const double cpuBefore = cpuSeconds();
    // Closing the master hangs up the terminal the relay is serving. From then on poll and read on
    // it return at once, so a loop that ignored this would run without pause.
    close(master);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (relay.isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(relay.isRunning());
    std::this_thread::sleep_for(100ms);
    // A relay still looping through the two-second wait above would have used about that much CPU
    // time; half a second leaves room for ordinary work.
    EXPECT_LT(cpuSeconds() - cpuBefore, 0.5);

    SimulatedRelay missing;
    EXPECT_FALSE(missing.startOnPath("/nonexistent/ttyUSB9"));
    EXPECT_NE(missing.lastError().find("/nonexistent/ttyUSB9"), std::string::npos);
    EXPECT_FALSE(missing.startOnPath("/dev/null")); // not a tty
}

TEST(SimLine, StopInterruptsADelayedReply) {
    SimOptions options;
    options.replyDelayMs = 30000;
    RelayOnPty line(options);
    ASSERT_TRUE(line.ready());
    line.client->send(requestBytes(makeRequest(TransactionKind::ReadState, 1)));
    // The reply is counted before its delay has run out, so a count of 1 means stop() is called
    // while the relay is still waiting to send.
    ASSERT_TRUE(line.waitForStats([](const SimStats& s) { return s.replies == 1; }));
    const auto start = std::chrono::steady_clock::now();
    line.relay.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s); // far below the 30 s delay
    EXPECT_FALSE(line.relay.isRunning());
}
} // namespace
