// Runs the built zeltctl on real parameter files.
#include "ProgramRun.h"
#include "model/ParameterFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Splits at line ends and drops them; a newline at the very end adds no empty entry, so the size
// is the number of printed lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

class PrmCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "prm-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder = templ;
    }
    void TearDown() override { fs::remove_all(folder); }

    ProgramResult zeltctl(const std::vector<std::string>& args) const { return runProgram(ZELTCTL_PATH, args); }

    // Makes a valid file through the library's own save and returns its path, ready to be used as
    // a command argument.
    std::string saved(const std::string& name, const ParameterValues& values) const {
        const fs::path path = folder / name;
        EXPECT_TRUE(saveParameterFile(path, values).ok());
        return path;
    }

    // Puts down raw bytes, for contents the library's save would not produce. The temporary stream
    // is closed at the end of its statement, before the program is started on the file.
    std::string written(const std::string& name, const std::string& bytes) const {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path folder;
};

// Rows not set here are zero. The chosen ones cover a signed value, a scaled one and the largest
// byte.
ParameterValues sample() {
    ParameterValues values{};
    values[17] = 0x9C; // П13, signed: -100
    values[92] = 3;    // П0E, in the last rows although its number is low
    values[100] = 100; // П64, one decimal
    values[104] = 255;
    return values;
}

TEST_F(PrmCommandTest, ShowListsEveryRowInCatalogueOrderWithFormattedAndRawValues) {
    const ProgramResult run = zeltctl({"prm", "show", saved("a.prm", sample())});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto rows = lines(run.out);
    // One heading and 105 rows, so row n of the file is at rows[1 + n].
    ASSERT_EQ(rows.size(), 106u);
    EXPECT_EQ(rows[0], "row\tnumber\tname\tvalue\traw");
    EXPECT_EQ(rows[1], "0\tП00\tМаскирование сигналов ПРЛ\t 0\t0");
    // The byte 156 is shown as 156 - 256 = -100, while the raw column keeps 156. Row 104 below
    // shows 255 unchanged, so the sign depends on the row.
    EXPECT_EQ(rows[1 + 17], "17\tП13\tКоррекционное смещение АВх 0\t-100\t156");
    EXPECT_EQ(rows[1 + 92], "92\tП0E\tНоминал измерения тока (старшая часть)\t 3\t3");
    EXPECT_EQ(rows[1 + 100], "100\tП64\tВерсия текущего программного обеспечения\t 10.0\t100");
    EXPECT_EQ(rows[1 + 104], "104\tП68\tМоторесурс (старший байт)\t 255\t255");
}

TEST_F(PrmCommandTest, ShowRejectsFilesItCannotReadAndNotesAShortOne) {
    // Has the full 109 bytes, so the reversed signature is the one thing wrong with it.
    const std::string reversed = written("r.prm", std::string("\x12\x34\x56\x78", 4) + std::string(105, '\0'));
    ProgramResult run = zeltctl({"prm", "show", reversed});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("not a parameter file"), std::string::npos) << run.err;

    run = zeltctl({"prm", "show", (folder / "missing.prm").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("No such file"), std::string::npos) << run.err;

    // A valid signature followed by 46 rows, each holding 5.
    const std::string shortFile = written("s.prm", std::string("\x78\x56\x34\x12", 4) + std::string(46, '\x05'));
    run = zeltctl({"prm", "show", shortFile});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("46 of 105"), std::string::npos) << run.err;
    const auto rows = lines(run.out);
    ASSERT_EQ(rows.size(), 106u);
    // The text from the last tab on is the raw column. Row 45 is the last one in the file; row 46
    // is absent from it and is still listed, as 0.
    EXPECT_EQ(rows[1 + 45].substr(rows[1 + 45].rfind('\t')), "\t5");
    EXPECT_EQ(rows[1 + 46].substr(rows[1 + 46].rfind('\t')), "\t0");
}

TEST_F(PrmCommandTest, DiffListsDifferingRowsAndExitsByTheOutcome) {
    ParameterValues other = sample();
    other[0] = 7;
    // 0x64 is 100 against the sample's -100, so the two differ in sign alone.
    other[17] = 0x64;
    other[94] = 9;
    const std::string a = saved("a.prm", sample()), b = saved("b.prm", other);

    ProgramResult run = zeltctl({"prm", "diff", a, b});
    EXPECT_EQ(run.exitCode, 1);
    // Each line gives the number, the name, the first file's value and the second's, in row order
    // (0, 17, 94) and without a heading.
    EXPECT_EQ(run.out, "П00\tМаскирование сигналов ПРЛ\t 0\t 7\n"
                       "П13\tКоррекционное смещение АВх 0\t-100\t 100\n"
                       "П30\tПредел измерения тока (старшая часть)\t 0\t 9\n");

    run = zeltctl({"prm", "diff", a, saved("copy.prm", sample())});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");

    // Since 1 already means that differences were found, an input that cannot be read gives 2
    // here, though prm show gives 1 for it. A missing second operand and an unknown subcommand
    // give 64.
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } troubles[] = {
        {{"prm", "diff", a, written("bad.prm", "junk")}, 2},
        {{"prm", "diff", a, "--device", "--port", "COM1"}, 2},
        {{"prm", "diff", a}, 64},
        {{"prm", "compare", a, b}, 64},
    };
    for (const auto& t : troubles) {
        run = zeltctl(t.args);
        EXPECT_EQ(run.exitCode, t.exitCode) << t.args.back();
        // Trouble must not look like a result: nothing goes to the output, and the message goes to
        // the error stream.
        EXPECT_EQ(run.out, "") << t.args.back();
        EXPECT_NE(run.err, "") << t.args.back();
    }
}

} // namespace
