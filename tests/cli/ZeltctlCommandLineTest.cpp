// zeltctl's command lines: a wrong one is refused with a usage message and
// exit status 64 before anything is opened or written; every subcommand
// describes itself with --help. A simulated relay serves both the line a
// command would open by default (COM1 through the port mapping) and the one
// named with --port, so any request that went out would show in its counters.
#include "ProgramRun.h"
#include "ZeltVersion.h"
#include "model/ParameterFile.h"
#include "sim/SimulatedRelay.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Counts damaged, incomplete and misaddressed frames along with the proper requests, so a total of
// 0 means that the relay noticed no traffic of any kind, not merely no valid request.
long requestsSeen(const SimStats& stats) {
    long total = stats.crcErrors + stats.incomplete + stats.otherAddress + stats.broadcasts;
    for (long count : stats.requests)
        total += count;
    return total;
}

// Gives each test a relay of its own on a pseudo-terminal and a temporary folder that serves as
// the program's configuration home. The tests run the real program as a child process and judge it
// by its exit status, its two output streams, the files it leaves and the relay's counters.
class ZeltctlCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(relay.startPty());
        // mkdtemp() writes the final name over the six X characters, so it needs a writable
        // string, and templ is the folder's path only after the call.
        std::string templ = (fs::temp_directory_path() / "zeltctl-usage-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder = templ;
        const fs::path ports = folder / "ZELT Configurator" / "ports";
        fs::create_directories(ports);
        // Leads the default port to the relay. Without this link, a command that wrongly ran
        // without --port would miss the relay, and the counters would stay at 0 unnoticed.
        fs::create_symlink(relay.ptyPath(), ports / "COM1");
        // A valid file with all values zero, so that the cases naming it are refused for their
        // options and not because the file is absent or unreadable.
        ParameterValues values{};
        ASSERT_TRUE(saveParameterFile((folder / "set.prm").string(), values).ok());
    }
    // remove_all() deletes the COM1 link itself and does not follow it to the terminal.
    void TearDown() override { fs::remove_all(folder); }

    ProgramResult zeltctl(const std::vector<std::string>& args) const {
        RunOptions options;
        // Points the program at the port mapping made in SetUp() instead of the user's own
        // configuration.
        options.environment = {{"XDG_CONFIG_HOME", folder.string()}};
        options.killAfterMs = 20000; // never hang the suite
        return runProgram(ZELTCTL_PATH, args, options);
    }

    SimulatedRelay relay;
    fs::path folder;
};

TEST_F(ZeltctlCommandLine, WrongCommandLinesExit64AndTouchNothing) {
    const std::string pty = relay.ptyPath();
    const std::string out = (folder / "out").string(); // must never appear
    const std::string prm = (folder / "set.prm").string();
    // Each message is a fragment looked up in the error output, so it may leave out the start or
    // end of the line. Rows that go wrong just past a limit matter most: 0x69 is 105, one more
    // than the last parameter number, 104. Rows without --port would use COM1 and so still reach
    // the relay if they ran.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"read-all", "--port", pty, "--ouT", out}, "unknown option '--ouT' (did you mean --out?)"},
        {{"read-all", "--out", "--port", pty}, "option --out needs a value (FILE.prm), not '--port'"},
        {{"read-all", "--port", pty, "--out"}, "option --out needs a value (FILE.prm)"},
        {{"read-all", "--port", "", "--out", out}, "option --port has an empty value"},
        {{"read-all", "--port=", "--out", out}, "option --port has an empty value"},
        {{"read-all", "--out=--port", pty}, "not '--port'"},
        {{"read-all", "--port", pty, "--out", out, "--port", pty}, "option --port given more than once"},
        {{"read-all", "--out", out, "stray"}, "unexpected argument 'stray'"},
        {{"read-all", "--out", out, "--trace=yes"}, "option --trace takes no value"},
        {{"read-all", "--out", out, "--baud", "1200"}, "unsupported baud rate 1200"},
        {{"read-all", "--out", out, "--port", "COM31"}, "invalid port COM31"},
        {{"write", "0x13", "--port", pty}, "missing argument: expected NUMBER TEXT"},
        {{"write", "0x13", "5", "6"}, "unexpected argument '6'"},
        {{"write", "0x69", "5"}, "parameter number must be 0..104"},
        {{"write-all", "--port", pty}, "missing --in FILE.prm"},
        {{"write-all", "--in", prm, "--address", "0"}, "invalid value for --address: 0"},
        {{"state", "--count", "--port", pty}, "option --count needs a value (K)"},
        {{"state", "--count", "0"}, "invalid value for --count: 0"},
        {{"poll", "--count", "4", "--Count", "5"}, "unknown option '--Count' (did you mean --count?)"},
        {{"record", "--trace", "3", "--port", pty}, "missing --out FILE.osc"},
        {{"record", "--out", out, "--trace", "3", "--trace", "4"}, "option --trace given more than once"},
        {{"record", "--out", out, "--trace", "3,9"}, "signal source must be 0..8, got '9'"},
        {{"record", "--out", out, "--trace", "3", "--length", "5"}, "invalid value for --length: 5"},
        {{"record", "--out", out, "--trace", "3", "--trace-line"}, "unknown option '--trace-line'"},
        {{"prm", "diff", prm, "--port", pty}, "--port needs --device"},
        {{"prm", "diff", prm, "--device", "extra"}, "prm diff takes two files, or one file and --device"},
        {{"prm", "show"}, "missing argument: expected FILE"},
        {{"prm", "compare", prm}, "unknown subcommand compare"},
        {{"frame", "read-state", "--number", "1"}, "read-state takes no --number"},
        {{"catalogue", "extra"}, "unexpected argument 'extra'"},
        {{"osc", "csv", prm, "--rate"}, "option --rate needs a value (ROW)"},
        {{"--version", "extra"}, "--version takes no arguments"},
        {{"nosuch"}, "unknown command 'nosuch'"},
        {{}, "usage: zeltctl <command>"},
    };
    for (const auto& c : cases) {
        std::string what;
        // The quotes make an empty argument visible in a failure report, as in 'read-all' '--port'
        // ''.
        for (const std::string& arg : c.args)
            what += " '" + arg + "'";
        const ProgramResult run = zeltctl(c.args);
        // These are expectations, not assertions, so one failing row does not hide the results of
        // the rows after it.
        EXPECT_EQ(run.exitCode, 64) << what << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << what << "\n" << run.err;
        EXPECT_NE(run.err.find("usage: zeltctl"), std::string::npos) << what << "\n" << run.err;
        // The usage text belongs on the error stream; a caller that pipes the output must not
        // receive it as data.
        EXPECT_EQ(run.out, "") << what;
        // symlink_status() looks at the name itself, so even a dangling link left at that path
        // would count as something written.
        EXPECT_FALSE(fs::exists(fs::symlink_status(out))) << what;
    }
    // The counters add up over the whole loop, so one check at the end covers every row; a failure
    // here does not tell which row sent something.
    EXPECT_EQ(requestsSeen(relay.stats()), 0);
}

// The forms "zeltctl help" lists: the first word(s) of each line under "commands:".
std::vector<std::string> listedForms(const std::string& overview) {
    std::vector<std::string> forms;
    // Skips the heading, whose nine characters and line break make ten; the text must contain it.
    // The list then runs to the first empty line.
    std::istringstream in(overview.substr(overview.find("commands:\n") + 10));
    for (std::string line; std::getline(in, line) && !line.empty();) {
        // A line is two spaces, then a name column ten wide. Trimming only the trailing blanks
        // turns "prm diff  " into "prm diff" and keeps the space between the two words.
        const std::string name = line.substr(2, 10);
        forms.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    return forms;
}

TEST_F(ZeltctlCommandLine, EveryFormDescribesItselfAndTheVersionComesFromTheBuild) {
    const ProgramResult overview = zeltctl({"help"});
    ASSERT_EQ(overview.exitCode, 0);
    const std::vector<std::string> forms = listedForms(overview.out);
    // Fixes the number of forms, so a new subcommand needs a change here. It also stops the loop
    // below from passing without a single check if the list could not be read.
    ASSERT_EQ(forms.size(), 20u) << overview.out;
    for (const std::string& form : forms) {
        std::vector<std::string> args;
        std::istringstream words(form);
        // A form of two words must reach the program as two arguments, since no shell splits them.
        for (std::string word; words >> word;)
            args.push_back(word);
        args.push_back("--help");
        const ProgramResult help = zeltctl(args);
        EXPECT_EQ(help.exitCode, 0) << form;
        // Searching backwards from position 0 can match only at the very start, so this tests a
        // prefix.
        EXPECT_EQ(help.out.rfind("usage: zeltctl " + form, 0), 0u) << help.out;
        EXPECT_NE(help.out.find("\noptions:\n"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("  --help"), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "") << form;
    }

    // --help wins over everything else on the line, and "help FORM" is the same text.
    const ProgramResult record = zeltctl({"record", "--bogus", "--help"});
    EXPECT_EQ(record.exitCode, 0);
    EXPECT_NE(record.out.find("  --line-trace "), std::string::npos) << record.out;
    EXPECT_NE(record.out.find("  --trace SOURCE[,SOURCE...] "), std::string::npos) << record.out;
    // Compared with the output for the line that also holds a bogus option, which shows that the
    // option leaves no trace in the text.
    EXPECT_EQ(zeltctl({"help", "record"}).out, record.out);
    const ProgramResult prm = zeltctl({"prm", "--help"});
    EXPECT_EQ(prm.exitCode, 0);
    EXPECT_NE(prm.out.find("usage: zeltctl prm show FILE\n"), std::string::npos) << prm.out;
    EXPECT_NE(prm.out.find("usage: zeltctl prm diff FILE_A [FILE_B] [--device]"), std::string::npos) << prm.out;

    const ProgramResult version = zeltctl({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // ZELT_VERSION is compiled into this test, so the program under test must come from a build
    // with the same version.
    EXPECT_EQ(version.out, std::string("zeltctl ") + ZELT_VERSION + "\n");
    EXPECT_EQ(requestsSeen(relay.stats()), 0);
}
} // namespace
