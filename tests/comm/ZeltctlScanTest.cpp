// zeltctl scan, run as the program itself against simulated relays that
// answer only at their own speed, a silent line and a missing one.
#include "ProgramRun.h"
#include "sim/SimulatedRelay.h"

#include <gtest/gtest.h>

namespace {
// The arguments are taken by value, because the subcommand is put in front of them here.
ProgramResult runScan(std::vector<std::string> args, int interruptAfterMs = -1) {
    args.insert(args.begin(), "scan");
    RunOptions options;
    options.interruptAfterMs = interruptAfterMs;
    options.killAfterMs = 60000; // never hang the suite
    return runProgram(ZELTCTL_PATH, args, options);
}

// The listing with each non-empty condition (which follows the simulated
// motor) shown as "*".
std::string withConditionsMarked(const std::string& listing) {
    std::string marked;
    std::size_t start = 0;
    // Each pass handles one line that ends in a newline and moves start just behind it. Text after
    // the last newline is left for the return statement, which appends it unchanged.
    for (std::size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = listing.substr(start, end - start);
        const std::size_t tab = line.rfind('\t');
        // The condition is what follows the last tab. "path\t19200\t7\tX" becomes
        // "path\t19200\t7\t*", while a line ending in its tab stays as it is, so an empty
        // condition still fails a comparison that expects the star.
        const bool condition = tab != std::string::npos && tab + 1 < line.size();
        marked += (condition ? line.substr(0, tab + 1) + "*" : line) + "\n";
    }
    return marked + listing.substr(start);
}

SimOptions relayAt(int baud, int address) {
    SimOptions options;
    options.baud = baud;
    options.address = address;
    // The relay answers only at its own speed, so a scan has to find the right speed as well as
    // the address.
    options.matchBaud = true;
    return options;
}

class ZeltctlScan : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp() keeps the test body from running, so the tests can rely on
        // three started relays.
        for (SimulatedRelay* relay : {&slowRelay, &fastRelay, &silent})
            ASSERT_TRUE(relay->startPty()) << relay->lastError();
    }
    // Joins the paths with commas in the given order, which is also the order expected in the
    // listing. The extra entry allows a path without a simulated relay behind it.
    std::string ports(std::initializer_list<const SimulatedRelay*> relays, const std::string& extra = "") {
        std::string list;
        for (const SimulatedRelay* relay : relays)
            list += (list.empty() ? "" : ",") + relay->ptyPath();
        return extra.empty() ? list : list + "," + extra;
    }

    SimulatedRelay slowRelay{relayAt(19200, 7)};
    SimulatedRelay fastRelay{relayAt(115200, 1)};
    // The options are needed when the relay is constructed, so a lambda called on the spot fills
    // them in.
    SimulatedRelay silent{[this] {
        SimOptions options;
        options.silentAfter = 0;
        return options;
    }()};
};

TEST_F(ZeltctlScan, ListsEachRelayAtItsSpeedAndAddressAndStopsAPortAtItsFirst) {
    const ProgramResult result = runScan(
        {"--ports", ports({&slowRelay, &silent, &fastRelay}, "/dev/zelt-test-missing-line"), "--addresses", "1-9"});
    // The silent and the missing port do not spoil the status, because relays were found on the
    // other two.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(withConditionsMarked(result.out),
              slowRelay.ptyPath() + "\t19200\t7\t*\n" + fastRelay.ptyPath() + "\t115200\t1\t*\n");
    // Progress and errors go to standard error, which leaves standard output to the listing.
    EXPECT_NE(result.err.find("scan " + silent.ptyPath() + " 9600 baud"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Ошибка открытия порта /dev/zelt-test-missing-line"), std::string::npos) << result.err;

    // Address 1 at each speed from the fastest, then the other addresses:
    // at 19200 the relay saw address 1, then 2..6 before its own, once.
    EXPECT_EQ(slowRelay.stats().requestCount(0x40), 1);
    EXPECT_EQ(slowRelay.stats().otherAddress, 6);
    EXPECT_EQ(fastRelay.stats().requestCount(0x40), 1);
    EXPECT_EQ(fastRelay.stats().otherAddress, 0);
    // Nothing ends the search early on the silent line, so all nine addresses are tried at each
    // speed: 45 requests make 9 addresses times 5 speeds. Both counters are added because requests
    // for the relay's own address and for others are counted apart.
    EXPECT_EQ(silent.stats().silenced + silent.stats().otherAddress, 45);
}

TEST_F(ZeltctlScan, TriesTheLastUsedPairFirstAndGoesOnWithAll) {
    const ProgramResult last = runScan({"--ports", ports({&slowRelay}), "--last-baud", "19200", "--last-address", "7"});
    ASSERT_EQ(last.exitCode, 0) << last.err;
    EXPECT_EQ(withConditionsMarked(last.out), slowRelay.ptyPath() + "\t19200\t7\t*\n");
    // Had the scan started with its normal order, the relay would have seen address 1 at 19200
    // first. Zero shows that the given pair came before it.
    EXPECT_EQ(slowRelay.stats().otherAddress, 0);

    // With address 0 the simulated relay answers whatever address is asked, so one port can yield
    // several hits.
    SimOptions everyAddress = relayAt(38400, 0);
    SimulatedRelay anyRelay(everyAddress);
    ASSERT_TRUE(anyRelay.startPty());
    // The list "3,5-6" stands for addresses 3, 5 and 6. With --all the scan does not stop at the
    // first hit, so all three are listed; 9600 adds nothing because the relay answers only at
    // 38400.
    const ProgramResult all =
        runScan({"--ports", anyRelay.ptyPath(), "--bauds", "38400,9600", "--addresses", "3,5-6", "--all"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const std::string path = anyRelay.ptyPath();
    EXPECT_EQ(withConditionsMarked(all.out),
              path + "\t38400\t3\t*\n" + path + "\t38400\t5\t*\n" + path + "\t38400\t6\t*\n");
}

TEST_F(ZeltctlScan, ExitStatusTellsNothingAnsweredNothingOpenedOrInterrupted) {
    // Status 3 means that a port opened but nothing answered, and 2 that none opened. An interrupt
    // gives 130, which is 128 plus the signal number 2 of SIGINT. Invalid arguments give 64: an
    // unsupported speed, a range that runs downwards, or a port name that is not accepted.
    struct Case {
        std::vector<std::string> args;
        int interruptAfterMs;
        int status;
        const char* err;
    } cases[] = {
        {{"--ports", silent.ptyPath(), "--bauds", "115200", "--addresses", "1-3"},
         -1,
         3,
         "zeltctl scan: no relay answered"},
        {{"--ports", "/dev/zelt-test-missing-line"}, -1, 2, "Ошибка открытия порта /dev/zelt-test-missing-line"},
        {{"--ports", silent.ptyPath()}, 500, 130, "scan "},
        {{"--ports", silent.ptyPath(), "--bauds", "1200"}, -1, 64, "invalid baud rate 1200"},
        {{"--addresses", "9-3"}, -1, 64, "invalid address range 9-3"},
        {{"--ports", "COM31"}, -1, 64, "invalid port COM31"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = runScan(c.args, c.interruptAfterMs);
        EXPECT_EQ(result.exitCode, c.status) << c.args[1] << "\n" << result.err;
        // None of these cases finds a relay, so the listing on standard output must stay empty and
        // the reason appears on standard error alone.
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}
} // namespace
