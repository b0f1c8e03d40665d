// zeltctl read-all and write-all against zelt-sim processes with the line
// faults a site meets: every value printed or saved must be the relay's own,
// a failure must say so in the exit code, and a failed read must leave an
// existing --out file as it was.
#include "ProgramRun.h"
#include "SimulatorProcess.h"
#include "model/ParameterFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// The name ends up both in the test's name and in its temporary directory, so it must be unique
// among the rows and hold only letters, digits and underscores, as GoogleTest demands.
struct FaultCase {
    const char* name;
    std::vector<std::string> simArgs;
    int exitCode; // of read-all and of write-all
};
// GoogleTest finds this by argument lookup and prints the row's name in failure messages instead
// of its raw bytes.
void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A set in which neighbouring parameters differ, so a value landing on the
// wrong parameter shows.
ParameterValues distinctSet(int salt) {
    // The cast keeps the low 8 bits: with salt 11, row 0 gives 11, row 1 gives 48 and row 7 gives
    // 270 - 256 = 14. The factor 37 is odd, so no value repeats within 256 rows, and two sets with
    // different salts below 256 differ in every row.
    ParameterValues values{};
    for (int row = 0; row < kParameterCount; ++row)
        values[row] = static_cast<std::uint8_t>(row * 37 + salt);
    return values;
}

class ZeltctlFaultTable : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        // Process id and case name together keep cases that run in parallel out of each other's
        // files.
        dir = fs::temp_directory_path() / ("zeltctl-faults-" + std::to_string(getpid()) + "-" + GetParam().name);
        fs::create_directories(dir);
        relaySet = distinctSet(11);
        ASSERT_TRUE(saveParameterFile((dir / "relay.prm").string(), relaySet).ok());
    }
    void TearDown() override { fs::remove_all(dir); }

    ProgramResult zeltctl(std::vector<std::string> args, const std::string& pty) {
        for (const std::string& option : {std::string("--port"), pty, std::string("--baud"), std::string("115200")})
            args.push_back(option);
        return runProgram(ZELTCTL_PATH, args);
    }

    fs::path dir;
    ParameterValues relaySet{};
};

TEST_P(ZeltctlFaultTable, ReadAllPrintsAndSavesOnlyTheRelaysValues) {
    // The simulator loads the set saved by SetUp, so relaySet is what every correct read must
    // show. The row's fault options follow the common ones.
    std::vector<std::string> args = {"--pty", "--baud", "115200", "--parameters", (dir / "relay.prm").string()};
    args.insert(args.end(), GetParam().simArgs.begin(), GetParam().simArgs.end());
    SimulatorProcess sim(args);
    const std::string pty = sim.waitForPty();
    ASSERT_FALSE(pty.empty());
    const fs::path out = dir / "out.prm";
    // The target starts with a valid file that differs from the relay in every row, so a kept file
    // and a newly saved one can't be confused.
    ASSERT_TRUE(saveParameterFile(out.string(), distinctSet(200)).ok());
    const std::string before = slurp(out);

    const ProgramResult read = zeltctl({"read-all", "--out", out.string()}, pty);
    EXPECT_EQ(read.exitCode, GetParam().exitCode) << read.err;
    std::istringstream lines(read.out);
    std::string line;
    int printed = 0, valued = 0;
    while (std::getline(lines, line)) {
        ++printed;
        // "П" takes two bytes in UTF-8, hence the + 2. The two characters after it are the
        // parameter number in hexadecimal: "П20" gives 0x20, which numberToRow turns into a row.
        const int number = std::stoi(line.substr(line.find("П") + 2, 2), nullptr, 16);
        // The raw value is the last tab-separated column; "-" there marks a parameter that was not
        // read, which counts as printed but not as valued.
        const std::string raw = line.substr(line.rfind('\t') + 1);
        if (raw == "-")
            continue;
        ++valued;
        EXPECT_EQ(std::stoi(raw), int{relaySet[numberToRow[number]]}) << line;
    }
    EXPECT_EQ(printed, 96);
    if (read.exitCode == 0) {
        EXPECT_EQ(valued, 96);
        ParameterValues saved{};
        ASSERT_TRUE(loadParameterFile(out.string(), saved).ok());
        for (int row = 0; row < kParameterCount; ++row) {
            // Rows with a catalogue maximum of 0 are left out of the file comparison only; their
            // printed values were checked above.
            if (catalogueRow(row).maximum != 0) {
                EXPECT_EQ(saved[row], relaySet[row]) << "row " << row;
            }
        }
    } else {
        EXPECT_LT(valued, 96);
        EXPECT_EQ(slurp(out), before) << "a failed read changed " << out;
    }

    // The write goes to the same simulator process as the read, so a fault that depends on earlier
    // requests, such as --silent-after 30, carries over into it.
    ASSERT_TRUE(saveParameterFile((dir / "new.prm").string(), distinctSet(3)).ok());
    const ProgramResult write = zeltctl({"write-all", "--in", (dir / "new.prm").string()}, pty);
    EXPECT_EQ(write.exitCode, GetParam().exitCode) << write.err;
    if (write.exitCode != 0) {
        EXPECT_NE(write.err.find("Ошибка записи параметра П"), std::string::npos) << write.err;
    }
}

// Split replies must still succeed at both 10 and 20 ms, while a corruption rate of one in ten is
// already enough to fail the whole command.
INSTANTIATE_TEST_SUITE_P(Faults, ZeltctlFaultTable,
                         ::testing::Values(FaultCase{"clean", {}, 0}, FaultCase{"corrupt_all", {"--corrupt", "1.0"}, 3},
                                           FaultCase{"corrupt_tenth", {"--corrupt", "0.1"}, 3},
                                           FaultCase{"late_replies", {"--reply-delay", "40"}, 3},
                                           FaultCase{"silent_after_30", {"--silent-after", "30"}, 3},
                                           FaultCase{"split_10ms", {"--wire-time", "--split-ms", "10"}, 0},
                                           FaultCase{"split_20ms", {"--wire-time", "--split-ms", "20"}, 0}),
                         [](const ::testing::TestParamInfo<FaultCase>& row) { return std::string(row.param.name); });
} // namespace
