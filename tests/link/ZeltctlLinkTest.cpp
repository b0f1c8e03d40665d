// zeltctl's commands that talk to a relay, run as the real program against a
// simulated relay on a pseudo-terminal.
#include "LinkFixture.h"
#include "ProgramRun.h"
#include "model/ParameterCatalogue.h"
#include "model/ParameterFile.h"
#include "model/ValueFormat.h"
#include "scope/OscillogramFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {
class ZeltctlLink : public ::testing::Test {
protected:
    // The pseudo-terminal has to be up before a test calls zeltctl(), which passes its path as
    // --port.
    void SetUp() override {
        ASSERT_TRUE(relay.startPty());
        dir = std::filesystem::temp_directory_path() / ("zeltctl-link-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs zeltctl with the line options of `on` (default: the fixture's
    // relay); interruptAfterMs >= 0 sends SIGINT then.
    ProgramResult zeltctl(std::vector<std::string> args, int interruptAfterMs = -1,
                          const SimulatedRelay* on = nullptr) {
        // The line options go after the command's own arguments, so a test lists only what it is
        // about.
        for (const char* option : {"--port", (on ? on : &relay)->ptyPath().c_str(), "--baud", "115200"})
            args.emplace_back(option);
        RunOptions options;
        options.interruptAfterMs = interruptAfterMs;
        options.killAfterMs = 30000; // never hang the suite
        return runProgram(ZELTCTL_PATH, args, options);
    }

    std::string file(const char* name) const { return (dir / name).string(); }

    SimulatedRelay relay{fastRelay()};
    std::filesystem::path dir;
};

TEST_F(ZeltctlLink, ReadAllThenWriteAllCarryAParameterSetBetweenRelayAndFile) {
    // Gives П20 a known value to follow from the relay to the file and back.
    relay.setParameter(0x20, 9);
    const ProgramResult read = zeltctl({"read-all", "--out", file("set.prm")});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    // One line for each parameter; the line checked next ends with the formatted value, padded to
    // two places, and then the raw one.
    EXPECT_EQ(std::count(read.out.begin(), read.out.end(), '\n'), 96);
    EXPECT_NE(read.out.find("П20\tИсточник исходного сигнала для аналогового выхода\t 9\t9\n"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(file("set.prm")), 109u);

    // The file still holds 9, so this is the single difference. The diff prints the file's value
    // before the relay's, and exit code 1 means that differences were found.
    relay.setParameter(0x20, 3);
    const ProgramResult differs = zeltctl({"prm", "diff", file("set.prm"), "--device"});
    EXPECT_EQ(differs.exitCode, 1);
    EXPECT_EQ(differs.out, "П20\tИсточник исходного сигнала для аналогового выхода\t 9\t 3\n");

    const ProgramResult write = zeltctl({"write-all", "--in", file("set.prm")});
    ASSERT_EQ(write.exitCode, 0) << write.err;
    EXPECT_EQ(relay.parameter(0x20), 9);
}

// --write leaves the relay equal to the file in every row it can write; a row
// whose write is never answered is named and fails the command, a file value
// out of range is never sent.
TEST_F(ZeltctlLink, DiffWriteWritesTheDifferingRows) {
    SimOptions options = fastRelay();
    // Requests for П51 get no answer from this relay, which makes it the one row that can't be
    // written.
    options.mutedParameters = {0x51};
    SimulatedRelay muted(options);
    ASSERT_TRUE(muted.startPty());
    ParameterValues set{};
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& p = catalogueRow(row);
        // The file holds each row's minimum and the relay its default, so a row needs writing
        // where the two differ. Rows with maximum 0 get 0 and are skipped in the check below.
        set[row] = p.maximum != 0 ? p.minimum : 0;
        muted.setParameter(p.number, p.defaultValue);
    }
    // Stored as a signed byte: 0x9C is 156, and 156 - 256 = -100.
    set[numberToRow[0x13]] = 0x9C; // -100
    const auto bytes = encodeParameterFile(set);
    std::ofstream(file("set.prm"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    const ProgramResult first = zeltctl({"prm", "diff", file("set.prm"), "--device", "--write"}, -1, &muted);
    // The one unanswered row decides the exit code, yet the loop below requires every other row
    // with a nonzero maximum to have been written.
    EXPECT_EQ(first.exitCode, 3) << first.err;
    EXPECT_NE(first.out.find("П13\tКоррекционное смещение АВх 0\t-100\t 0\n"), std::string::npos);
    EXPECT_NE(first.err.find("still different: П51\n"), std::string::npos) << first.err;
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& p = catalogueRow(row);
        if (p.maximum != 0 && p.number != 0x51) {
            EXPECT_EQ(int(muted.parameter(p.number)), int(set[row])) << formatParameterNumber(p.number);
        }
    }
    // The unanswered write must not have changed the relay's value either.
    EXPECT_EQ(int(muted.parameter(0x51)), int(catalogueRow(numberToRow[0x51]).defaultValue));

    set[numberToRow[0x47]] = 200;                                          // П47 is 1..60
    set[numberToRow[0x51]] = catalogueRow(numberToRow[0x51]).defaultValue; // what the muted relay holds
    const auto outOfRange = encodeParameterFile(set);
    std::ofstream(file("range.prm"), std::ios::binary)
        .write(reinterpret_cast<const char*>(outOfRange.data()), outOfRange.size());
    // This run goes to the fixture's own relay, which answers for П51. With no row left unanswered
    // the exit code is 1: the line worked, but П47 still differs because 200 is above its maximum
    // of 60.
    const ProgramResult second = zeltctl({"prm", "diff", file("range.prm"), "--device", "--write"});
    EXPECT_EQ(second.exitCode, 1) << second.err;
    EXPECT_NE(second.err.find("still different: П47\n"), std::string::npos) << second.err;
    EXPECT_EQ(relay.parameter(0x47), catalogueRow(numberToRow[0x47]).defaultValue);

    // --write with two files and no --device is a usage error, which has its own exit code, 64.
    const ProgramResult usage = zeltctl({"prm", "diff", file("set.prm"), file("range.prm"), "--write"});
    EXPECT_EQ(usage.exitCode, 64);
}

TEST_F(ZeltctlLink, WriteParsesTheTextAsTheEditDialogDoes) {
    const ProgramResult ok = zeltctl({"write", "0x13", "-5"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ok.out, "written\n");
    // -5 is stored as a signed byte: 256 - 5 = 251 = 0xFB.
    EXPECT_EQ(relay.parameter(0x13), 0xFB);

    // A leading space is enough to have the text refused, and the relay must keep the value of the
    // write before.
    const ProgramResult refused = zeltctl({"write", "0x13", " -5"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("Введено неверное значение параметра!"), std::string::npos);
    EXPECT_EQ(relay.parameter(0x13), 0xFB);
}

TEST_F(ZeltctlLink, StateListsTheEightDecodedItems) {
    const ProgramResult state = zeltctl({"state"});
    ASSERT_EQ(state.exitCode, 0) << state.err;
    EXPECT_EQ(std::count(state.out.begin(), state.out.end(), '\n'), 8);
    EXPECT_NE(state.out.find("Состояние связи\tПодключен\n"), std::string::npos);
}

TEST_F(ZeltctlLink, ExitCodesTellNoReplyFromAnUnopenableLine) {
    relay.setSilent(true);
    const ProgramResult silent = zeltctl({"read-all"});
    EXPECT_EQ(silent.exitCode, 3);
    EXPECT_NE(silent.err.find("Ошибка считывания параметра П0"), std::string::npos);

    // Calls runProgram directly because the zeltctl() helper would add the working relay's port.
    // The path lies in the test's own directory, where no such file was made.
    const ProgramResult missing = runProgram(ZELTCTL_PATH, {"read-all", "--port", file("no-such-tty")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("Ошибка открытия порта"), std::string::npos);
}

TEST_F(ZeltctlLink, RecordStopsOnInterruptAndStillSaves) {
    relay.setAnalogValue(6, 16384);
    // Without a count or duration the recording goes on until the SIGINT after 1500 ms. That is
    // its normal end, so the exit code is 0.
    const ProgramResult record = zeltctl({"record", "--trace", "3,5", "--out", file("rec.osc")}, 1500);
    ASSERT_EQ(record.exitCode, 0) << record.err;
    ScopeTraces traces;
    ASSERT_TRUE(loadOscillogramFile(file("rec.osc"), traces).ok());
    // Two sources were asked for, so they fill the first two traces in order and the third stays
    // off.
    EXPECT_TRUE(traces[0].enabled && traces[1].enabled && !traces[2].enabled);
    EXPECT_EQ(traces[0].source, 3);
    EXPECT_GE(traces[0].buffer.size(), 5);
    // Equal lengths show that both traces get a sample at each step.
    EXPECT_EQ(traces[0].buffer.size(), traces[1].buffer.size());
    // Samples are stored scaled, full scale 32767 becoming 10000: 16384 * 10000 / 32767 = 5000 in
    // integer division.
    EXPECT_EQ(traces[0].buffer.at(traces[0].buffer.size() - 1), 16384 * 10000 / 32767);
}

// A relay at 115200 baud that answers `replies` requests, then falls silent.
SimOptions silentAfter(long replies) {
    SimOptions options = fastRelay();
    options.silentAfter = replies;
    return options;
}

// Read in binary so that the comparison covers the exact bytes; a file that can't be opened gives
// an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ZeltctlLink, StateShowsNothingWithoutFreshRepliesAndEndsWhenTheLinkIsLost) {
    relay.setSilent(true);
    const ProgramResult silent = zeltctl({"state"});
    EXPECT_EQ(silent.exitCode, 3);
    EXPECT_EQ(silent.out, "");
    // Without the scale parameters no current could be shown.
    EXPECT_NE(silent.err.find("zeltctl state: parameter П30 was not read"), std::string::npos) << silent.err;

    // Twenty replies must cover the parameters read at the start and at least one listing, but run
    // out before the fifth.
    SimulatedRelay fading(silentAfter(20));
    ASSERT_TRUE(fading.startPty());
    const ProgramResult lost = zeltctl({"state", "--count", "5"}, -1, &fading);
    EXPECT_EQ(lost.exitCode, 3);
    EXPECT_NE(lost.err.find("zeltctl state: the link was lost"), std::string::npos) << lost.err;
    // Whole listings only (eight lines each, a blank line between), fewer than asked for.
    const auto lines = std::count(lost.out.begin(), lost.out.end(), '\n');
    // n whole listings take 8n lines plus n - 1 blank ones, that is 9n - 1, which always leaves 8
    // when divided by 9. A listing cut short would leave another remainder. Five listings would
    // make 44 lines, so fewer than 44 means that the loss ended the run early.
    EXPECT_EQ(lines % 9, 8) << lost.out;
    EXPECT_LT(lines, 5 * 9 - 1) << lost.out;
    EXPECT_NE(lost.out.find("Состояние связи\tПодключен\n"), std::string::npos) << lost.out;
}

TEST_F(ZeltctlLink, RecordSavesWhatItGotAndExitsThreeWhenTheLinkIsLost) {
    // Forty replies have to be enough for the initial parameters and the three samples required
    // below. No interrupt is sent, so the lost link is what ends this recording.
    SimulatedRelay fading(silentAfter(40));
    fading.setAnalogValue(6, 16384);
    ASSERT_TRUE(fading.startPty());
    const ProgramResult record = zeltctl({"record", "--trace", "3", "--out", file("lost.osc")}, -1, &fading);
    EXPECT_EQ(record.exitCode, 3) << record.err;
    EXPECT_NE(record.err.find("the link was lost; saving what was recorded"), std::string::npos) << record.err;
    ScopeTraces traces;
    ASSERT_TRUE(loadOscillogramFile(file("lost.osc"), traces).ok());
    // Also guards the loop below, which would pass without checking anything on an empty buffer.
    ASSERT_GE(traces[0].buffer.size(), 3);
    // Recording starts on fresh replies: no sample comes from before the first one.
    for (std::int32_t i = 0; i < traces[0].buffer.size(); ++i)
        EXPECT_EQ(traces[0].buffer.at(i), 16384 * 10000 / 32767) << i;
}

TEST_F(ZeltctlLink, RecordRefusesAnOutputItCannotCreateAndKeepsAnOldFileWhenNothingCame) {
    // Two targets that can't be created: a file in a folder that doesn't exist, and a path that is
    // itself a folder.
    for (const std::string& out : {file("missing/rec.osc"), dir.string()}) {
        const ProgramResult refused = zeltctl({"record", "--trace", "3", "--out", out});
        EXPECT_EQ(refused.exitCode, 2) << out;
        EXPECT_NE(refused.err.find("zeltctl record: cannot write " + out), std::string::npos) << refused.err;
    }
    // The missing parent folder must not be created on the way.
    EXPECT_FALSE(std::filesystem::exists(file("missing")));
    // No request with either function code reached the relay, so the target is checked before
    // polling starts.
    EXPECT_EQ(relay.stats().requestCount(0x40) + relay.stats().requestCount(0x03), 0) << "the line was used";

    // This target can be written, so the command gets as far as the line and fails there. The old
    // content must survive although the path passed the check.
    std::ofstream(file("old.osc"), std::ios::binary) << "an older recording";
    relay.setSilent(true);
    const ProgramResult silent = zeltctl({"record", "--trace", "3", "--out", file("old.osc")});
    EXPECT_EQ(silent.exitCode, 3);
    EXPECT_NE(silent.err.find("zeltctl record: parameter П30 was not read"), std::string::npos) << silent.err;
    EXPECT_EQ(fileBytes(file("old.osc")), "an older recording");
}
} // namespace
