// The oscillogram file: exact layout, round trips, the units field, rejection
// of damaged files, and saves that fail without touching the old file.
#include "scope/OscillogramFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a trace with its samples already in place. The trace is enabled while they are pushed,
// because a disabled one refuses them, and gets the wanted flag only afterwards. This is how a
// disabled trace can hold samples.
ScopeTrace makeTrace(bool enabled, std::int32_t source, std::initializer_list<std::int16_t> samples) {
    ScopeTrace trace;
    trace.enabled = true;
    for (std::int16_t s : samples)
        trace.push(s);
    trace.enabled = enabled;
    trace.source = source;
    return trace;
}

// Four traces that differ in every field.
ScopeTraces sampleTraces() {
    ScopeTraces traces;
    traces[0] = makeTrace(true, 3, {0, 10000, 20000, -1});
    traces[0].active = true;
    traces[0].offset = -3;
    traces[0].fullScale = 425;
    traces[0].units = "A";
    traces[0].colour = 0x00FF0080;
    traces[0].startTime = 1'700'000'123;
    traces[1] = makeTrace(false, 8, {});
    traces[1].units = "";
    traces[1].startTime = -5;
    // The first two samples are the limits of 16 bits, so a wrong sign or width on the way through
    // the file shows up.
    traces[2] = makeTrace(true, 4, {-32768, 32767, 5000});
    traces[2].offset = 10;
    traces[2].fullScale = 10000;
    traces[2].decimals = 2;
    traces[2].units = "%";
    traces[2].colour = 0x123456;
    // Eight different bytes, so any swapped or lost byte of the 64-bit time changes the value.
    traces[2].startTime = INT64_C(0x0102030405060708);
    traces[3] = makeTrace(true, 0, {2000});
    traces[3].units = "мА";
    return traces;
}

// Traces compare through their encoding, which holds every field.
void expectSameTraces(const ScopeTraces& a, const ScopeTraces& b) {
    EXPECT_EQ(encodeOscillogram(a), encodeOscillogram(b));
}

// Low byte first, as the file stores its numbers: 425 gives A9 01 00 00.
Bytes le32(std::uint32_t v) {
    return {Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16), Bytes::value_type(v >> 24)};
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Pins the layout so that existing files stay readable. A trace block is 40 bytes of settings, a
// 4-byte sample count and then two bytes per sample, low byte first.
TEST(OscillogramCodec, TraceBlockLayoutByteForByte) {
    ScopeTraces traces;
    traces[0] = sampleTraces()[0];
    const Bytes bytes = encodeOscillogram(traces);
    const Bytes expectedBlock0 = concat({
        {0x01, 0x00, 0x00, 0x00},                         // enabled
        {0x01, 0x00, 0x00, 0x03},                         // active, unused, low byte of source
        {0x03, 0x00, 0x00, 0x00},                         // source
        {0xFD, 0xFF, 0x00, 0x00},                         // offset -3 in the low 16 bits
        {0xA9, 0x01, 0x00, 0x00},                         // full scale 425
        {0x80, 0x00, 0xFF, 0x00},                         // colour
        {0x7B, 0xF1, 0x53, 0x65, 0x00, 0x00, 0x00, 0x00}, // start time 1700000123
        {0x00, 0x00, 0x00, 0x00},                         // decimals
        {'A', ' ', ' ', ' '},                             // units
        {0x04, 0x00, 0x00, 0x00},                         // sample count
        {0x00, 0x00, 0x10, 0x27, 0x20, 0x4E, 0xFF, 0xFF}, // samples
    });
    // 4 bytes of signature, 52 for the first block (44 plus four samples) and 44 for each of the
    // three empty ones make 188.
    ASSERT_EQ(bytes.size(), 4 + expectedBlock0.size() + 3 * 44);
    // The signature is the number 0x12346666, low byte first.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x66, 0x66, 0x34, 0x12}));
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 4 + static_cast<long>(expectedBlock0.size())), expectedBlock0);
    // A default trace: disabled, grey, four blank units, no samples.
    const Bytes defaultBlock(bytes.end() - 44, bytes.end());
    // Within a block the colour starts at byte 20, the units at 36 and the count at 40.
    EXPECT_EQ(Bytes(defaultBlock.begin() + 20, defaultBlock.begin() + 24), (Bytes{0x7F, 0x7F, 0x7F, 0x00}));
    EXPECT_EQ(Bytes(defaultBlock.begin() + 36, defaultBlock.end()), (Bytes{' ', ' ', ' ', ' ', 0, 0, 0, 0}));
}

TEST(OscillogramCodec, RoundTripKeepsEveryFieldAndNormalisesOnlyThePadding) {
    const ScopeTraces saved = sampleTraces();
    ScopeTraces loaded;
    OscillogramFileCounts counts{};
    ASSERT_EQ(decodeOscillogram(encodeOscillogram(saved), loaded, &counts), OscillogramFileStatus::Ok);
    EXPECT_EQ(counts, (OscillogramFileCounts{4, 0, 3, 1}));
    for (int k = 0; k < kScopeTraceCount; ++k) {
        EXPECT_EQ(loaded[k].enabled, saved[k].enabled) << k;
        EXPECT_EQ(loaded[k].active, saved[k].active) << k;
        EXPECT_EQ(loaded[k].source, saved[k].source) << k;
        // Compared through offsetPosition, not the raw offset: the file keeps only the low 16
        // bits, so -3 is stored as 0xFFFD.
        EXPECT_EQ(loaded[k].offsetPosition(), saved[k].offsetPosition()) << k;
        EXPECT_EQ(loaded[k].fullScale, saved[k].fullScale) << k;
        EXPECT_EQ(loaded[k].decimals, saved[k].decimals) << k;
        EXPECT_EQ(loaded[k].colour, saved[k].colour) << k;
        EXPECT_EQ(loaded[k].startTime, saved[k].startTime) << k;
        // An assertion that ends the test, so the loop below does not compare buffers of different
        // lengths.
        ASSERT_EQ(loaded[k].buffer.size(), saved[k].buffer.size()) << k;
        for (int i = 0; i < saved[k].buffer.size(); ++i)
            EXPECT_EQ(loaded[k].buffer.at(i), saved[k].buffer.at(i)) << k << ":" << i;
    }
    EXPECT_EQ(loaded[0].units, "A");
    EXPECT_EQ(loaded[1].units, " "); // an empty text comes back as one blank
    EXPECT_EQ(loaded[2].units, "%");
    EXPECT_EQ(loaded[3].units, "мА");
    expectSameTraces(loaded, saved); // a second save gives the same bytes
}

// The units field has four bytes, one per character, filled up with blanks. Longer text is cut,
// and a character without a code, or a byte that is not valid UTF-8, becomes a question mark.
// Reading drops trailing blanks but keeps leading and inner ones, and a field of blanks alone
// comes back as a single blank.
TEST(OscillogramCodec, UnitsFieldPaddingAndCodePage) {
    const struct {
        const char* text;
        std::array<std::uint8_t, 4> field;
        const char* readBack;
    } cases[] = {
        {"A", {'A', ' ', ' ', ' '}, "A"},
        {"", {' ', ' ', ' ', ' '}, " "},
        {"    ", {' ', ' ', ' ', ' '}, " "},
        {" A", {' ', 'A', ' ', ' '}, " A"},
        {"A B", {'A', ' ', 'B', ' '}, "A B"},
        {"A  B", {'A', ' ', ' ', 'B'}, "A  B"},
        {"kV/m!", {'k', 'V', '/', 'm'}, "kV/m"},
        {"мА", {0xEC, 0xC0, ' ', ' '}, "мА"},
        {"°C", {0xB0, 'C', ' ', ' '}, "°C"},
        {"ЁёЯя№", {0xA8, 0xB8, 0xDF, 0xFF}, "ЁёЯя"},
        {"€", {0x88, ' ', ' ', ' '}, "€"},
        {"日", {'?', ' ', ' ', ' '}, "?"},
        {"\xFF"
         "A",
         {'?', 'A', ' ', ' '},
         "?A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeUnitsField(c.text), c.field) << c.text;
        EXPECT_EQ(decodeUnitsField(c.field), c.readBack) << c.text;
    }
    // Zero bytes after the text end it just as blanks do.
    const std::array<std::uint8_t, 4> nulPadded = {'A', 0, 0, 0};
    EXPECT_EQ(decodeUnitsField(nulPadded), "A");
}

TEST(OscillogramCodec, ADisabledTracesSamplesAreReadAndDropped) {
    ScopeTraces traces = sampleTraces();
    // The trace with dropped samples sits in the middle, so traces 2 and 3 load correctly only if
    // the reader steps over all of its 200 sample bytes.
    traces[1] = makeTrace(true, 2, {});
    for (int i = 0; i < 100; ++i)
        traces[1].push(static_cast<std::int16_t>(i));
    traces[1].enabled = false; // written with its 100 samples
    const Bytes bytes = encodeOscillogram(traces);
    // An empty file of 180 bytes plus 108 samples of two bytes gives 396.
    ASSERT_EQ(bytes.size(), kEmptyOscillogramSize + 2 * (4 + 100 + 3 + 1));

    ScopeTraces loaded;
    OscillogramFileCounts counts{};
    ASSERT_EQ(decodeOscillogram(bytes, loaded, &counts), OscillogramFileStatus::Ok);
    // The count tells what the file held, not what was kept, which lets a caller report the
    // dropped samples.
    EXPECT_EQ(counts[1], 100);
    EXPECT_EQ(loaded[1].buffer.size(), 0);
    EXPECT_EQ(loaded[1].source, 2);
    ASSERT_EQ(loaded[2].buffer.size(), 3);
    EXPECT_EQ(loaded[2].buffer.at(0), -32768);
    EXPECT_EQ(loaded[3].units, "мА");
}

TEST(OscillogramCodec, AnyNonZeroEnabledWordEnablesTheTrace) {
    Bytes bytes = encodeOscillogram(ScopeTraces{});
    bytes[4] = 0x00;
    // Only the top bit is set, so the word is negative when read as signed and its low byte is 0.
    // Testing for a value above zero, or looking at the first byte alone, would miss it.
    bytes[4 + 3] = 0x80; // enabled word 0x80000000
    bytes[4 + 4] = 0x07; // active byte 7
    ScopeTraces loaded;
    ASSERT_EQ(decodeOscillogram(bytes, loaded), OscillogramFileStatus::Ok);
    EXPECT_TRUE(loaded[0].enabled);
    EXPECT_TRUE(loaded[0].active);
    EXPECT_FALSE(loaded[1].enabled);
}

// Every failure must leave the traces exactly as they were.
void expectRejected(const Bytes& bytes, OscillogramFileStatus expected, const std::string& what) {
    ScopeTraces traces = sampleTraces();
    traces[0].units = "B"; // differs from what the files hold
    const Bytes before = encodeOscillogram(traces);
    // Start values that no test file holds, so a count written before the failure was found would
    // be noticed.
    OscillogramFileCounts counts{7, 7, 7, 7};
    EXPECT_EQ(decodeOscillogram(bytes, traces, &counts), expected) << what;
    EXPECT_EQ(encodeOscillogram(traces), before) << what;
    EXPECT_EQ(traces[0].units, "B") << what;
    EXPECT_EQ(counts, (OscillogramFileCounts{7, 7, 7, 7})) << what;
}

TEST(OscillogramCodec, AFileCutAnywhereIsRejectedWhole) {
    const Bytes whole = encodeOscillogram(sampleTraces());
    // Tries all lengths short of the whole 196 bytes. Below 4 the signature is incomplete, so the
    // data is not recognised as an oscillogram; from 4 on it is recognised but damaged.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
        expectRejected(cut, length < 4 ? OscillogramFileStatus::NotOscillogramFile : OscillogramFileStatus::Malformed,
                       "cut at " + std::to_string(length));
    }
}

TEST(OscillogramCodec, CountsTheFileCannotSupplyAreRejected) {
    const Bytes whole = encodeOscillogram(sampleTraces());
    // Offsets of the count fields: trace k's block starts after the earlier blocks.
    const std::size_t count0 = 4 + 40, count1 = 4 + 44 + 8 + 40, count3 = whole.size() - 2 - 4;
    // Counts are checked against the bytes that remain before they are used. 0x40000000 samples
    // would take 0x80000000 bytes, which overflows a signed 32-bit size. A count of 1 for the
    // empty second trace takes two bytes of the third block, so the data runs out later on. The
    // last trace has two bytes left, while a count of 2 needs four.
    const struct {
        std::size_t at;
        std::uint32_t count;
        const char* what;
    } cases[] = {
        {count0, 0xFFFFFFFF, "count -1"},
        {count0, 0x80000000, "most negative count"},
        {count0, 0x7FFFFFFF, "largest count"},
        {count0, 0x40000000, "count whose byte size wraps 31 bits"},
        {count1, 1, "one sample more than the file holds"},
        {count3, 2, "last trace one sample short"},
    };
    for (const auto& c : cases) {
        Bytes bytes = whole;
        const Bytes count = le32(c.count);
        std::copy(count.begin(), count.end(), bytes.begin() + static_cast<long>(c.at));
        expectRejected(bytes, OscillogramFileStatus::Malformed, c.what);
    }
    Bytes signature = whole;
    // Only the highest signature byte is changed, so all four have to be compared.
    signature[3] = 0x13;
    expectRejected(signature, OscillogramFileStatus::NotOscillogramFile, "wrong signature");
}

class OscillogramFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "osc-test-XXXXXX").string();
        // The name is filled in inside templ, so folder can be set only after this call.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder = templ;
    }
    // Runs after a failed test as well, and removes whatever the test left in the folder.
    void TearDown() override { fs::remove_all(folder); }

    static Bytes contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as empty, so a lost file fails the comparison with
        // its expected bytes.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void write(const fs::path& path, const Bytes& bytes) const {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Counts the direct entries of the folder, which is how a leftover temporary file is noticed.
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {})); }

    fs::path folder;
};

TEST_F(OscillogramFileTest, SaveAndLoadThroughRealFiles) {
    const fs::path path = folder / "trace.osc";
    const ScopeTraces saved = sampleTraces();
    ASSERT_TRUE(saveOscillogramFile(path, saved).ok());
    EXPECT_EQ(contents(path), encodeOscillogram(saved));
    // The second save goes over an existing file, which the first did not have to replace.
    ASSERT_TRUE(saveOscillogramFile(path, saved).ok());
    EXPECT_EQ(contents(path), encodeOscillogram(saved));
    EXPECT_EQ(entries(), 1u); // no temporary file left behind

    ScopeTraces loaded;
    ASSERT_TRUE(loadOscillogramFile(path, loaded).ok());
    expectSameTraces(loaded, saved);

    ASSERT_TRUE(saveOscillogramFile(folder / "empty.osc", ScopeTraces{}).ok());
    // 4 bytes of signature and four empty blocks of 44.
    EXPECT_EQ(fs::file_size(folder / "empty.osc"), 180u);
}

TEST_F(OscillogramFileTest, LoadFailuresAreClassifiedAndChangeNothing) {
    const Bytes whole = encodeOscillogram(sampleTraces());
    Bytes hugeCount = whole;
    // Sets the highest byte of the first trace's count, turning 4 into 0x7F000004, far more than
    // the file can supply.
    hugeCount[4 + 40 + 3] = 0x7F;
    write(folder / "empty.osc", {});
    write(folder / "signature.osc", Bytes{0x66, 0x66, 0x34, 0x13, 0, 0, 0, 0});
    // Drops half of the last sample.
    write(folder / "cut.osc", Bytes(whole.begin(), whole.end() - 1));
    write(folder / "huge.osc", hugeCount);
    const struct {
        const char* name;
        OscillogramFileStatus status;
        bool fileError; // shown to the user as an input/output error
    } cases[] = {
        {"missing.osc", OscillogramFileStatus::OpenFailed, false},
        {".", OscillogramFileStatus::NotRegularFile, true},
        {"empty.osc", OscillogramFileStatus::NotOscillogramFile, false},
        {"signature.osc", OscillogramFileStatus::NotOscillogramFile, false},
        {"cut.osc", OscillogramFileStatus::Malformed, true},
        {"huge.osc", OscillogramFileStatus::Malformed, true},
    };
    // The dot names the test folder itself, which exists but is not a regular file. A missing file
    // and one with a wrong signature are not classed as input/output errors, while a recognised
    // but damaged file is.
    for (const auto& c : cases) {
        ScopeTraces traces = sampleTraces();
        // Makes the traces differ from the files, so a partial load could not go unnoticed.
        traces[2].units = "V";
        const Bytes before = encodeOscillogram(traces);
        const OscillogramFileResult result = loadOscillogramFile(folder / c.name, traces);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.isFileError(), c.fileError) << c.name;
        EXPECT_FALSE(result.description().empty());
        EXPECT_EQ(encodeOscillogram(traces), before) << c.name;
    }
}

// Write calls that fail after `budget` bytes, as a full disk does.
std::size_t writeBudget = 0;
// Writes at most what is left of the budget and returns the smaller number. The caller therefore
// first sees a short write, as write allows, and the error comes on its next call. With a budget
// of 100, a larger first call stores 100 bytes and the second fails with ENOSPC.
ssize_t budgetWrite(int fd, const void* data, std::size_t size) {
    if (writeBudget == 0) {
        errno = ENOSPC;
        return -1;
    }
    const std::size_t now = std::min(size, writeBudget);
    writeBudget -= now;
    return ::write(fd, data, now);
}
// Stands for a disk that accepts the data but cannot flush it, so the save must fail although all
// writes succeeded.
int failingSync(int) {
    errno = EIO;
    return -1;
}
int realSync(int fd) { return ::fsync(fd); }

TEST_F(OscillogramFileTest, AFailedSaveLeavesThePreviousFileIntact) {
    const fs::path path = folder / "kept.osc";
    ScopeTraces old = sampleTraces();
    ASSERT_TRUE(saveOscillogramFile(path, old).ok());
    const Bytes oldBytes = contents(path);
    ScopeTraces fresh = sampleTraces();
    // Adds 10000 bytes, for a file of 10196. The first trace's samples then run from byte 48 to
    // 10056, so a budget of 9000 stops among them, and 1 << 20 is enough for the whole file.
    for (int i = 0; i < 5000; ++i)
        fresh[0].push(static_cast<std::int16_t>(i));

    const struct {
        std::size_t budget;
        FileWriteOps ops;
        const char* what;
    } cases[] = {
        {0, {budgetWrite, realSync}, "first write fails"},
        {100, {budgetWrite, realSync}, "fails within the first trace"},
        {9000, {budgetWrite, realSync}, "fails within the samples"},
        {1 << 20, {budgetWrite, failingSync}, "flush fails"},
    };
    for (const auto& c : cases) {
        // Set anew for each case, since the writes use it up.
        writeBudget = c.budget;
        const OscillogramFileResult result = saveOscillogramFile(path, fresh, c.ops);
        EXPECT_EQ(result.status, OscillogramFileStatus::IoError) << c.what;
        EXPECT_TRUE(result.isFileError()) << c.what;
        // The old bytes survive only if the new ones go to another file that takes over the name
        // after a successful flush. That other file has to be gone after a failure, which the
        // entry count checks.
        EXPECT_EQ(contents(path), oldBytes) << c.what;
        EXPECT_EQ(entries(), 1u) << c.what << ": temporary file left behind";
    }
}

TEST_F(OscillogramFileTest, SaveOverAFolderOrIntoAMissingOneFails) {
    fs::create_directory(folder / "taken.osc");
    const OscillogramFileResult over = saveOscillogramFile(folder / "taken.osc", sampleTraces());
    EXPECT_EQ(over.status, OscillogramFileStatus::NotRegularFile);
    EXPECT_EQ(over.kind, FileKind::Directory);
    EXPECT_TRUE(fs::is_directory(folder / "taken.osc"));
    // The one entry is the folder in the way; the refused save added nothing beside it.
    EXPECT_EQ(entries(), 1u);

    // The parent folder is missing and is not created, so the save reports the same status as
    // loading a missing file.
    const OscillogramFileResult missing = saveOscillogramFile(folder / "no" / "such.osc", sampleTraces());
    EXPECT_EQ(missing.status, OscillogramFileStatus::OpenFailed);
    EXPECT_FALSE(missing.isFileError());
}

} // namespace
