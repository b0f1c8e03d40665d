// zeltctl frame, check and poll, run as the program itself.
#include "ProgramRun.h"
#include "PtyPeer.h"
#include "sim/SimulatedRelay.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace {
// Runs zeltctl with `args`; sends SIGINT after `interruptAfterMs` if >= 0.
ProgramResult runZeltctl(const std::vector<std::string>& args, int interruptAfterMs = -1) {
    RunOptions options;
    options.interruptAfterMs = interruptAfterMs;
    options.killAfterMs = 10000; // never hang the suite
    return runProgram(ZELTCTL_PATH, args, options);
}

// Splits at newlines and drops them. A final newline adds no empty entry, so empty text gives an
// empty vector and the counts below are counts of printed lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

TEST(ZeltctlFrame, PrintsTheRequestAsSentAndRefusesIncompleteOptions) {
    // Numbers may be hexadecimal or decimal: 0x10 is sent as 00 10, and 32 as 00 20. The value -1
    // travels as 00 FF, in the low byte only. A missing value, the parameter number 105 and an
    // unknown request kind each end with status 64 and print no frame.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"frame", "read-parameter", "--address", "1", "--number", "0x10"}, 0, "01 03 00 10 00 01 85 CF\n"},
        {{"frame", "read-state", "--address", "1"}, 0, "01 40 01 D0\n"},
        {{"frame", "read-analog", "--address", "1"}, 0, "01 42 80 11\n"},
        {{"frame", "write-parameter", "--address", "1", "--number", "32", "--value", "-1"},
         0,
         "01 10 00 20 00 01 02 00 FF E1 70\n"},
        {{"frame", "write-parameter", "--address", "1", "--number", "32"}, 64, ""},
        {{"frame", "read-parameter", "--address", "1", "--number", "105"}, 64, ""},
        {{"frame", "read-holding", "--address", "1"}, 64, ""},
    };
    for (const Case& c : cases) {
        const ProgramResult result = runZeltctl(c.args);
        EXPECT_EQ(result.exitCode, c.status) << c.args[1];
        EXPECT_EQ(result.out, c.out) << c.args[1];
    }
}

TEST(ZeltctlCheck, AcceptsOrRejectsByTheReplyTest) {
    // Reply bytes may come as separate arguments or joined, as the first two cases show. A reply
    // is judged against the named request, so the frame accepted for read-parameter is rejected
    // for write-parameter. No bytes at all count as a rejected reply (1), whereas a non-hex digit
    // or an odd number of digits is a usage error (64).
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
        const ProgramResult result = runZeltctl(c.args);
        EXPECT_EQ(result.exitCode, c.status) << c.args.back();
        EXPECT_EQ(result.out, c.out) << c.args.back();
    }
}

TEST(ZeltctlPoll, PollsStateAndAnalogInTurnAndCountsOutcomes) {
    SimOptions options;
    // The first three requests are answered and the fourth is not. With two kinds in turn, the
    // silent one is the second analog poll.
    options.silentAfter = 3;
    SimulatedRelay relay(options);
    ASSERT_TRUE(relay.startPty());
    const ProgramResult result = runZeltctl({"poll", "--port", relay.ptyPath(), "--count", "4", "--trace"});
    // One missing reply does not spoil the exit status, because other transactions were answered.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto out = lines(result.out);
    // One line for each of the four transactions, then the statistics.
    ASSERT_EQ(out.size(), 5u) << result.out;
    // rfind() with position 0 can match only at the start, so this tests the prefix without
    // searching the rest of the line.
    EXPECT_EQ(out[0].rfind("read-state reply 01 40 ", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("read-analog reply 01 42 ", 0), 0u) << out[1];
    EXPECT_EQ(out[2].rfind("read-state reply ", 0), 0u) << out[2];
    EXPECT_EQ(out[3], "read-analog no-reply");
    // The counts must add up to the four transactions: 3 + 0 + 0 + 1 is not enough on its own, so
    // the text is matched as a whole. The time varies and is checked only for its form; its
    // seconds pattern leaves room for 60.
    EXPECT_TRUE(std::regex_match(out[4], std::regex("transactions 4, reply 3, bad-reply 0, no-reply 1, "
                                                    "last reply [0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
        << out[4];

    const auto trace = lines(result.err);
    // Each transaction traces its request and then its reply or silence, so four make eight lines
    // and index 7 is the end of the unanswered fourth.
    ASSERT_GE(trace.size(), 8u) << result.err;
    EXPECT_NE(trace[0].find("ms  -> read-state 01 40 01 D0"), std::string::npos) << trace[0];
    EXPECT_NE(trace[1].find("ms  <- read-state 01 40 "), std::string::npos) << trace[1];
    EXPECT_NE(trace[7].find("<- read-analog (silence)"), std::string::npos) << trace[7];
}

// The statistics line tallies the printed outcomes of a line that drops and
// corrupts replies, and names the second of the last accepted one.
TEST(ZeltctlPoll, StatisticsLineCountsEachOutcomeOfAFaultyLine) {
    SimOptions options;
    // The higher speed keeps the forty exchanges short.
    options.baud = 115200;
    // A fixed seed starts the simulator's random faults from the same point in each run.
    options.seed = 7;
    options.dropProbability = 0.25;
    options.corruptProbability = 0.25;
    SimulatedRelay relay(options);
    ASSERT_TRUE(relay.startPty());
    // Taken before and after the run, these whole seconds enclose the time of the last reply,
    // whatever second it fell in.
    const std::int64_t started = wallClockSeconds();
    const ProgramResult result = runZeltctl({"poll", "--port", relay.ptyPath(), "--baud", "115200", "--count", "40"});
    const std::int64_t ended = wallClockSeconds();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto out = lines(result.out);
    ASSERT_EQ(out.size(), 41u) << result.out;
    const std::string statistics = out.back();
    // Removes the statistics line, so that the loop below sees only the forty outcome lines.
    out.pop_back();
    int tally[3] = {};
    for (const std::string& line : out) {
        const std::size_t space = line.find(' ');
        // Takes the second word. In "read-state reply 01 40" the spaces are at 10 and 16, so 16 -
        // 10 - 1 = 5 characters give "reply". In "read-analog no-reply" there is no second space;
        // find() returns npos, the length becomes huge and substr() stops at the end of the line.
        const std::string outcome = line.substr(space + 1, line.find(' ', space + 1) - space - 1);
        // The slots are 0 for reply, 1 for bad-reply and 2 for whatever else is printed, which the
        // statistics must then report as no-reply.
        tally[outcome == "reply" ? 0 : outcome == "bad-reply" ? 1 : 2] += 1;
    }
    // Without at least one corrupted and one dropped reply, the comparison of counts would pass
    // without having tested those two kinds.
    EXPECT_GT(tally[1], 0) << result.out;
    EXPECT_GT(tally[2], 0) << result.out;
    const std::string counts = "transactions 40, reply " + std::to_string(tally[0]) + ", bad-reply " +
                               std::to_string(tally[1]) + ", no-reply " + std::to_string(tally[2]) + ", last reply ";
    ASSERT_EQ(statistics.rfind(counts, 0), 0u) << statistics;
    // What follows the counts is the time alone, as "last reply " is part of the compared prefix.
    const std::string lastReply = statistics.substr(counts.size());
    bool inRun = false;
    // Formats each second of the run and looks for the printed one, which avoids parsing a local
    // time. A run from second 100 to 103 gives four candidates, both ends included.
    for (std::int64_t second = started; second <= ended; ++second)
        inRun = inRun || formatLocalTime(second) == lastReply;
    EXPECT_TRUE(inRun) << lastReply;
}

TEST(ZeltctlPoll, InterruptEndsWithTheStatisticsAndAnUnopenableLineExitsTwo) {
    SimulatedRelay relay;
    ASSERT_TRUE(relay.startPty());
    // No count is given, so the poll goes on until the interrupt after 300 ms. It must still print
    // its statistics and exit with 0.
    const ProgramResult interrupted = runZeltctl({"poll", "--port", relay.ptyPath()}, 300);
    EXPECT_EQ(interrupted.exitCode, 0) << interrupted.err;
    const auto out = lines(interrupted.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("transactions ", 0), 0u) << out.back();

    const ProgramResult missing = runZeltctl({"poll", "--port", "/dev/zelt-test-missing-line"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("Ошибка открытия порта /dev/zelt-test-missing-line"), std::string::npos) << missing.err;
    // A line that cannot be opened yields no statistics, only the message on standard error.
    EXPECT_TRUE(missing.out.empty());
}

TEST(ZeltctlPoll, ExitsThreeWhenNoTransactionGotAReply) {
    SimOptions silent;
    silent.silentAfter = 0;
    SimOptions corrupt;
    corrupt.corruptProbability = 1.0;
    // Silence and nothing but corrupted replies are two ways to end without an accepted reply, and
    // both must give status 3.
    for (const SimOptions& options : {silent, corrupt}) {
        SimulatedRelay relay(options);
        ASSERT_TRUE(relay.startPty());
        const ProgramResult result = runZeltctl({"poll", "--port", relay.ptyPath(), "--count", "4"});
        EXPECT_EQ(result.exitCode, 3) << result.out;
        const auto out = lines(result.out);
        ASSERT_FALSE(out.empty());
        // Only the common start is compared, since the four failures count as no-reply in one case
        // and as bad-reply in the other.
        EXPECT_EQ(out.back().rfind("transactions 4, reply 0, ", 0), 0u) << out.back();
        // With no accepted reply there is no time to print, so the word "none" takes its place.
        EXPECT_TRUE(out.back().ends_with(", last reply none")) << out.back();
        EXPECT_NE(result.err.find("zeltctl poll: no transaction got a reply"), std::string::npos) << result.err;
    }
}
} // namespace
