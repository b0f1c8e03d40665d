// The zelt-sim command line: what it accepts and the command lines it refuses.
#include "sim/SimCommandLine.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// Puts the program name in front as argv[0], as a real command line has it. `args` is a copy, so
// the caller's list stays unchanged.
SimProgramOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zelt-sim");
    return parseSimCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(SimCommandLine, ReadsEveryOption) {
    // Mixes both spellings, a value as the next argument and a value after `=`. No --pty is given:
    // --com alone must select the pseudo-terminal.
    const SimProgramOptions o = parse({"--com", "4", "--baud=19200", "--address", "0", "--wire-time", "--reply-delay",
                                       "15", "--seed", "4294967295", "--drop", "0.25", "--corrupt=1", "--split-ms", "9",
                                       "--mute", "16,0x1A,0X68", "--silent-after", "0"});
    EXPECT_TRUE(o.pty);
    EXPECT_EQ(o.comNumber, 4);
    EXPECT_EQ(o.relay.baud, 19200);
    EXPECT_EQ(o.relay.address, 0);
    EXPECT_TRUE(o.relay.wireTime);
    EXPECT_EQ(o.relay.replyDelayMs, 15);
    // The largest 32-bit value; one more is refused in the next test.
    EXPECT_EQ(o.relay.seed, 4294967295u);
    EXPECT_DOUBLE_EQ(o.relay.dropProbability, 0.25);
    EXPECT_DOUBLE_EQ(o.relay.corruptProbability, 1.0);
    EXPECT_EQ(o.relay.splitMs, 9);
    // The list may mix decimal and hexadecimal numbers, with the prefix in either case.
    EXPECT_EQ(o.relay.mutedParameters, (std::set<int>{16, 0x1A, 0x68}));
    EXPECT_EQ(o.relay.silentAfter, 0);

    const SimProgramOptions port = parse({"--port", "/dev/ttyUSB0"});
    EXPECT_FALSE(port.pty);
    EXPECT_EQ(port.portPath, "/dev/ttyUSB0");
    const SimProgramOptions tcp = parse({"--tcp", "0", "--tcp-drop-after=3"});
    EXPECT_FALSE(tcp.pty);
    // Port 0 is a valid choice here, unlike COM number 0.
    EXPECT_EQ(tcp.tcpPort, 0);
    EXPECT_EQ(tcp.relay.tcpDropAfter, 3);
    // Help and version take effect even though an unknown option follows, which would otherwise be
    // refused.
    EXPECT_TRUE(parse({"--pty", "--help", "--bogus"}).help);
    EXPECT_TRUE(parse({"--version", "--bogus"}).version);
}

TEST(SimCommandLine, RefusesInvalidCommandLines) {
    // Several entries sit just past a limit: 248 for the address, 31 for the COM number, 65536 for
    // the TCP port. 105 and 0x69 are the same number in both notations, one above the highest
    // parameter accepted above. "96OO" ends in letters, not zeros. "nan" is listed because it
    // compares false with both ends of a range, so a test for too small or too large would let it
    // through.
    const std::vector<std::vector<const char*>> refused = {
        {},                                // no line chosen
        {"--pty", "--port", "/dev/ttyS0"}, // two lines
        {"--pty", "--bogus"},
        {"--pty", "extra"},
        {"--pty", "--baud"},         // value missing
        {"--pty", "--baud", "1234"}, // not a line speed
        {"--pty", "--baud", "96OO"},
        {"--pty", "--address", "248"},
        {"--pty", "--address", "-1"},
        {"--com", "0"},
        {"--com", "31"},
        {"--pty", "--drop", "1.5"},
        {"--pty", "--corrupt", "-0.1"},
        {"--pty", "--drop", "nan"},
        {"--pty", "--mute", "105"},
        {"--pty", "--mute", "0x69"},
        {"--pty", "--mute", "1,,2"},
        {"--pty", "--mute", "0x"},
        {"--pty", "--silent-after", "-1"},
        {"--pty", "--reply-delay", "60001"},
        {"--pty", "--seed", "4294967296"},
        {"--pty=yes"},
        {"--port", ""},
        {"--tcp", "65536"},
        {"--tcp", "502", "--pty"},
        {"--tcp", "502", "--port", "/dev/ttyS0"},
        {"--pty", "--tcp-drop-after", "2"}, // only a TCP line can drop its connection
        {"--tcp", "0", "--tcp-drop-after", "0"},
    };
    for (const auto& args : refused) {
        // Rebuilt as text so that a failure shows which command line was accepted.
        std::string line;
        for (const char* a : args)
            line += std::string(a) + ' ';
        EXPECT_THROW(parse(args), SimUsageError) << line;
    }
}

TEST(SimCommandLine, HelpNamesEveryOption) {
    const std::string help = simUsageText();
    // The list is kept by hand, so a new option is checked only once it is added here.
    for (const char* option :
         {"--pty", "--com", "--port", "--baud", "--address", "--wire-time", "--reply-delay", "--seed", "--drop",
          "--corrupt", "--split-ms", "--mute", "--silent-after", "--tcp", "--tcp-drop-after", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}
} // namespace
