// zeltctl osc show and osc csv, run as the real program on real files.
#include "ProgramRun.h"
#include "scope/OscillogramFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Traces of unequal length, so the table has blank cells. Trace 1 is the longest with six samples
// but is disabled, so a row count of four shows that only enabled traces decide it.
ScopeTraces csvTraces() {
    ScopeTraces traces;
    const auto fill = [](ScopeTrace& trace, std::initializer_list<std::int16_t> samples) {
        trace.enabled = true;
        for (std::int16_t s : samples)
            trace.push(s);
    };
    // A sample of 10000 stands for the full scale: with 425 these four read 0, 425, 850 and -425
    // in the CSV.
    fill(traces[0], {0, 10000, 20000, -10000});
    traces[0].active = true;
    traces[0].offset = 0xFFFE; // -2 in the low 16 bits
    traces[0].fullScale = 425;
    traces[0].units = "A";
    traces[0].colour = 0x0000FF;
    traces[0].startTime = 1'700'000'000;
    fill(traces[1], {1, 2, 3, 4, 5, 6});
    traces[1].enabled = false; // written with its samples, which loading drops
    traces[1].source = 7;
    // With full scale 10000 and two decimals, 1234 prints as 12.34 and -5 as -0.05.
    fill(traces[2], {1234, -5});
    traces[2].source = 4;
    traces[2].fullScale = 10000;
    traces[2].decimals = 2;
    traces[2].units = "%";
    // 2000 of 10000 with full scale 5 gives 1.
    fill(traces[3], {2000});
    traces[3].source = 5;
    traces[3].fullScale = 5;
    traces[3].units = "";
    return traces;
}

class OscCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "osc-cli-XXXXXX").string();
        // mkdtemp writes the final name over the XXXXXX, so it needs the string's own writable
        // buffer, and the folder is taken from templ only afterwards.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder = templ;
        file = folder / "rec.osc";
        ASSERT_TRUE(saveOscillogramFile(file, csvTraces()).ok());
    }
    void TearDown() override { fs::remove_all(folder); }

    // The times are UTC.
    ProgramResult zeltctl(const std::vector<std::string>& args) const {
        RunOptions options;
        // A fixed zone makes the printed times, such as 22:13:20+00:00, independent of the machine
        // the test runs on.
        options.environment = {{"TZ", "UTC0"}};
        return runProgram(ZELTCTL_PATH, args, options);
    }

    fs::path folder, file;
};

TEST_F(OscCommandTest, ShowListsEachTracesSettings) {
    const ProgramResult run = zeltctl({"osc", "show", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string expectedStart = "Луч 1\n"
                                      "  enabled     yes\n"
                                      "  active      yes\n"
                                      "  source      0 Ток фазы A\n"
                                      "  offset      -2\n"
                                      "  full scale  425 A\n"
                                      "  colour      0x0000FF\n"
                                      "  start time  2023-11-14T22:13:20+00:00\n"
                                      "  samples     4\n"
                                      "Луч 2\n"
                                      "  enabled     no\n"
                                      "  active      no\n"
                                      "  source      7 Авария\n";
    // Only the start of the output is compared, up to the second trace's source; the checks below
    // look for single lines in the rest.
    EXPECT_EQ(run.out.substr(0, expectedStart.size()), expectedStart);
    // The six samples are in the file, yet the trace loads empty, so both numbers have to appear.
    EXPECT_NE(run.out.find("  samples     0 (6 in the file, dropped: the trace is disabled)\n"), std::string::npos);
    EXPECT_NE(run.out.find("  full scale  100.00 %\n"), std::string::npos);
    // Empty units leave no trailing blank after the number.
    EXPECT_NE(run.out.find("  full scale  5\n"), std::string::npos);
    // Only trace 0 sets a start time; this is how the default of the others is shown.
    EXPECT_NE(run.out.find("  start time  1979-11-30T00:00:00+00:00\n"), std::string::npos);
}

TEST_F(OscCommandTest, CsvHasOneRowPerSampleOfTheLongestEnabledTrace) {
    // The disabled second trace has no column, and the fourth has no bracketed unit because its
    // units are blank.
    const std::string header = "time,Луч 1: Ток фазы A [A],Луч 3: Аналог. выход [%],Луч 4: Пуск вперед\n";
    const struct {
        std::vector<std::string> rate;
        std::string expected;
    } cases[] = {
        {{},
         header + "2023-11-14T22:13:20.0+00:00,0,12.34,1\n"
                  "2023-11-14T22:13:20.1+00:00,425,-0.05,\n"
                  "2023-11-14T22:13:20.2+00:00,850,,\n"
                  "2023-11-14T22:13:20.3+00:00,-425,,\n"},
        {{"--rate", "1"},
         header + "2023-11-14T22:13:20.0+00:00,0,12.34,1\n"
                  "2023-11-14T22:13:20.5+00:00,425,-0.05,\n"
                  "2023-11-14T22:13:21.0+00:00,850,,\n"
                  "2023-11-14T22:13:21.5+00:00,-425,,\n"},
        {{"--rate", "4"},
         header + "2023-11-14T22:13:20.0+00:00,0,12.34,1\n"
                  "2023-11-14T22:13:25.0+00:00,425,-0.05,\n"
                  "2023-11-14T22:13:30.0+00:00,850,,\n"
                  "2023-11-14T22:13:35.0+00:00,-425,,\n"},
    };
    // The rate changes only the spacing of the times: 0.1 s by default, 0.5 s for rate 1 and 5 s
    // for rate 4. The values stay the same. A trace that has run out of samples leaves its cell
    // empty, but the commas remain so the columns line up.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"osc", "csv", file};
        args.insert(args.end(), c.rate.begin(), c.rate.end());
        const ProgramResult run = zeltctl(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.expected);
    }
}

TEST_F(OscCommandTest, CsvQuotesTitlesAndWorksWithoutEnabledTraces) {
    ScopeTraces traces;
    traces[1].enabled = true;
    traces[1].source = 3;
    // A quote and a comma in the units force the whole title into quotes, with the inner quote
    // doubled.
    traces[1].units = "\"A,";
    ASSERT_TRUE(saveOscillogramFile(folder / "odd.osc", traces).ok());
    ProgramResult run = zeltctl({"osc", "csv", folder / "odd.osc"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "time,\"Луч 2: Средний ток [\"\"A,]\"\n");

    ASSERT_TRUE(saveOscillogramFile(folder / "none.osc", ScopeTraces{}).ok());
    run = zeltctl({"osc", "csv", folder / "none.osc"});
    EXPECT_EQ(run.exitCode, 0);
    // With no enabled trace there is still a header, holding the time column alone, and the
    // command succeeds.
    EXPECT_EQ(run.out, "time\n");
}

TEST_F(OscCommandTest, BadFilesAndArgumentsAreReported) {
    const std::string bytes = fileText(file);
    // One byte less cuts the last trace's only sample in half, so the signature is intact but the
    // data is short.
    std::ofstream(folder / "cut.osc", std::ios::binary) << bytes.substr(0, bytes.size() - 1);
    std::ofstream(folder / "other.osc", std::ios::binary) << "hello world";
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"osc", "show", folder / "missing.osc"}, 1, "cannot open"},
        {{"osc", "csv", folder / "cut.osc"}, 1, "input/output error"},
        {{"osc", "show", folder / "other.osc"}, 1, "not an oscillogram file"},
        {{"osc", "csv", file, "--rate", "5"}, 64, "--rate"},
        {{"osc", "show"}, 64, "missing argument"},
        {{"osc", "plot", file}, 64, "unknown subcommand"},
    };
    // Exit code 1 stands for a file that cannot be used and 64 for wrong arguments. The message
    // goes to the error stream and standard output stays empty, so a redirected CSV never holds
    // part of a table.
    for (const auto& c : cases) {
        const ProgramResult run = zeltctl(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

} // namespace
