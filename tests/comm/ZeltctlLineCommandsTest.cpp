// zeltctl frame, check and poll, run as the program itself.
#include "PtyPeer.h"
#include "sim/SimulatedRelay.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct RunResult {
    int status = -1;
    std::string out, err;
};

// Runs zeltctl with `args`; sends SIGINT after `interruptAfterMs` if >= 0.
RunResult runZeltctl(const std::vector<std::string>& args, int interruptAfterMs = -1) {
    int outPipe[2], errPipe[2];
    EXPECT_EQ(pipe(outPipe), 0);
    EXPECT_EQ(pipe(errPipe), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        std::vector<char*> argv{const_cast<char*>(ZELTCTL_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(ZELTCTL_PATH, argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    RunResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    const auto start = std::chrono::steady_clock::now();
    bool interrupted = false;
    int open = 2;
    while (open > 0) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (interruptAfterMs >= 0 && !interrupted && elapsed >= interruptAfterMs) {
            kill(child, SIGINT);
            interrupted = true;
        }
        if (elapsed > 10000) { // never hang the suite
            kill(child, SIGKILL);
            break;
        }
        if (poll(fds, 2, 10) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents)
                continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

TEST(ZeltctlFrame, PrintsTheRequestAsSentAndRefusesIncompleteOptions) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"frame", "read-parameter", "--address", "1", "--number", "0x10"}, 0, "01 03 00 10 00 01 85 CF\n"},
        {{"frame", "read-state", "--address", "1"}, 0, "01 40 01 D0\n"},
        {{"frame", "read-analog", "--address", "1"}, 0, "01 42 80 11\n"},
        {{"frame", "write-parameter", "--address", "1", "--number", "32", "--value", "-1"}, 0,
         "01 10 00 20 00 01 02 00 FF E1 70\n"},
        {{"frame", "write-parameter", "--address", "1", "--number", "32"}, 64, ""},
        {{"frame", "read-parameter", "--address", "1", "--number", "105"}, 64, ""},
        {{"frame", "read-holding", "--address", "1"}, 64, ""},
    };
    for (const Case& c : cases) {
        const RunResult result = runZeltctl(c.args);
        EXPECT_EQ(result.status, c.status) << c.args[1];
        EXPECT_EQ(result.out, c.out) << c.args[1];
    }
}

TEST(ZeltctlCheck, AcceptsOrRejectsByTheReplyTest) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"check", "read-parameter", "01", "03", "02", "00", "2A", "39", "9B"}, 0, "accepted\n"},
        {{"check", "read-parameter", "0103", "02002A399B"}, 0, "accepted\n"},
        {{"check", "read-parameter", "01", "83", "02", "C0", "F1"}, 1, "rejected\n"},
        {{"check", "write-parameter", "01", "03", "02", "00", "2A", "39", "9B"}, 1, "rejected\n"},
        {{"check", "read-state"}, 1, "rejected\n"},
        {{"check", "read-state", "0G"}, 64, ""},
        {{"check", "read-state", "010"}, 64, ""},
    };
    for (const Case& c : cases) {
        const RunResult result = runZeltctl(c.args);
        EXPECT_EQ(result.status, c.status) << c.args.back();
        EXPECT_EQ(result.out, c.out) << c.args.back();
    }
}

TEST(ZeltctlPoll, PollsStateAndAnalogInTurnAndCountsOutcomes) {
    SimOptions options;
    options.silentAfter = 3;
    SimulatedRelay relay(options);
    ASSERT_TRUE(relay.startPty());
    const RunResult result = runZeltctl({"poll", "--port", relay.ptyPath(), "--count", "4", "--trace"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto out = lines(result.out);
    ASSERT_EQ(out.size(), 5u) << result.out;
    EXPECT_EQ(out[0].rfind("read-state reply 01 40 ", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("read-analog reply 01 42 ", 0), 0u) << out[1];
    EXPECT_EQ(out[2].rfind("read-state reply ", 0), 0u) << out[2];
    EXPECT_EQ(out[3], "read-analog no-reply");
    EXPECT_EQ(out[4], "transactions 4, reply 3, bad-reply 0, no-reply 1");

    const auto trace = lines(result.err);
    ASSERT_GE(trace.size(), 8u) << result.err;
    EXPECT_NE(trace[0].find("ms  -> read-state 01 40 01 D0"), std::string::npos) << trace[0];
    EXPECT_NE(trace[1].find("ms  <- read-state 01 40 "), std::string::npos) << trace[1];
    EXPECT_NE(trace[7].find("<- read-analog (silence)"), std::string::npos) << trace[7];
}

TEST(ZeltctlPoll, InterruptEndsWithTheStatisticsAndAnUnopenableLineExitsTwo) {
    SimulatedRelay relay;
    ASSERT_TRUE(relay.startPty());
    const RunResult interrupted = runZeltctl({"poll", "--port", relay.ptyPath()}, 300);
    EXPECT_EQ(interrupted.status, 0) << interrupted.err;
    const auto out = lines(interrupted.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("transactions ", 0), 0u) << out.back();

    const RunResult missing = runZeltctl({"poll", "--port", "/dev/zelt-test-missing-line"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("Ошибка открытия порта /dev/zelt-test-missing-line"), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty());
}
} // namespace
