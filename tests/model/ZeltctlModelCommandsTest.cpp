// Runs the built zeltctl and checks its output and exit codes.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {
ProgramResult runZeltctl(const std::vector<std::string>& args) { return runProgram(ZELTCTL_PATH, args); }

// getline removes the line ends, and a final newline adds no empty entry, so the size equals the
// number of printed lines. Empty output gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}
} // namespace

TEST(ZeltctlModelCommands, CatalogueListsEveryRowInRowOrder) {
    const ProgramResult run = runZeltctl({"catalogue"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = lines(run.out);
    // One heading and 105 rows, which is why catalogue row n is found at 1 + n below. The
    // assertion comes first because those lines index the vector directly.
    ASSERT_EQ(rows.size(), 106u);
    EXPECT_EQ(rows[0], "row\tnumber\tflags\tmin\tmax\tdefault\tgroup\tname");
    // The dash in the group column marks a row that belongs to no group.
    EXPECT_EQ(rows[1 + 8], "8\t0x08\t0x02\t0\t0\t0\t-\tЗарезервировано");
    // Flags are printed in hex, but the limits of a signed row are decoded first: the byte 0x9C
    // appears as -100.
    EXPECT_EQ(rows[1 + 17], "17\t0x13\t0x89\t-100\t100\t0\t2\tКоррекционное смещение АВх 0");
    EXPECT_EQ(rows[1 + 46], "46\t0x33\t0x4A\t0\t7\t1\t6\tСелектор сигнала \"пуск вперед\"");
    EXPECT_EQ(rows[1 + 92], "92\t0x0E\t0x0A\t0\t9\t0\t9\tНоминал измерения тока (старшая часть)");
    EXPECT_EQ(rows[1 + 104], "104\t0x68\t0x4A\t0\t255\t0\t9\tМоторесурс (старший байт)");
}

TEST(ZeltctlModelCommands, GroupsShowDashWithoutLiveValues) {
    const ProgramResult run = runZeltctl({"groups"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = lines(run.out);
    // One heading and ten groups, so group n is at 1 + n.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0], "group\ttitle\tfirst\trows\tlive_first\tlive_count");
    // Group 2 covers 15 rows from row 14, and its four live values start at index 2.
    EXPECT_EQ(rows[3], "2\tАналоговые входы\t14\t15\t2\t4");
    EXPECT_EQ(rows[10], "9\tОбщие параметры\t92\t13\t-\t0");
}

TEST(ZeltctlModelCommands, TextsAndExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err; // checked when not empty
    };
    // Exit code 0 means a result was printed, 1 that the parser refused the entry, and 64 that the
    // arguments themselves were wrong. Numbers may be hex or decimal, so 0x10 and 16 name the same
    // parameter. 105 is one past the last parameter number, while 0x100 and 256 do not fit in a
    // byte.
    const Case cases[] = {
        {{"parse", "0x10", "1.50"}, 0, "150\n", ""},
        {{"parse", "16", " 0.10"}, 0, "10\n", ""},
        {{"parse", "0x13", "-5"}, 0, "251\n", ""},
        {{"parse", "0x10", "1.5"}, 1, "", "Введено неверное значение параметра!\n"},
        {{"parse", "0x13", " -5"}, 1, "", "Введено неверное значение параметра!\n"},
        {{"parse", "105", "1"}, 64, "", ""},
        {{"parse", "ten", "1"}, 64, "", ""},
        {{"parse", "0x10"}, 64, "", ""},
        {{"format", "0", "15"}, 0, " 15\n", ""},
        {{"format", "0x89", "0x9C"}, 0, "-100\n", ""},
        {{"format", "0x30", "7"}, 0, " 0.007\n", ""},
        {{"format", "0x100", "7"}, 64, "", ""},
        {{"scaled", "-5", "1"}, 0, "-0.5 \n", ""},
        {{"scaled", "1234", "2"}, 0, "12.34 \n", ""},
        {{"scaled", "7", "256"}, 64, "", ""},
    };
    for (const Case& c : cases) {
        const ProgramResult run = runZeltctl(c.args);
        // Reads two arguments without a check, so each case must supply at least two, as even the
        // shortest one here does.
        const std::string what = c.args[0] + " " + c.args[1];
        EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << what;
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err) << what;
        }
        // Wrong arguments must also bring up the usage text on the error stream, while the output
        // stream stays empty.
        if (c.exitCode == 64) {
            EXPECT_NE(run.err.find("usage: zeltctl"), std::string::npos) << what;
        }
    }
}
