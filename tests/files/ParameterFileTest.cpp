/*
 * Checks the save and load functions for parameter files against real files in a temporary folder
 * made anew for each test. Saves are judged by the bytes, mode, owner and names found on disk
 * afterwards, loads by the reported status and by which rows of a prefilled value set changed.
 * Failures are produced by handing the save replacement write, sync or open functions, by missing
 * folders and link loops, and by a tiny mounted file system. The same byte pattern serves as file
 * body and as parameter values, so the two sides can be compared directly.
 */
#include "model/ParameterFile.h"
#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The stream is closed on return, so a load or save that follows sees exactly these bytes;
// truncation keeps a longer earlier content from showing behind them.
void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes signature() { return Bytes(kParameterFileSignature.begin(), kParameterFileSignature.end()); }

// A file body whose byte k differs from row k's filler and from its neighbours.
Bytes body(std::size_t size) {
    Bytes bytes(size);
    // The odd step 37 modulo 256 gives a different byte at each of the first 256 positions: 11,
    // 48, 85 and so on, with 270 wrapping to 14 at k = 7. Rows that were shifted or swapped
    // therefore show up in a comparison.
    for (std::size_t k = 0; k < size; ++k)
        bytes[k] = static_cast<std::uint8_t>(k * 37 + 11);
    return bytes;
}

// The first argument is a copy, so appending to it leaves the caller's bytes alone.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Serves both as a marker that a load must overwrite or leave (0xEE) and as new data that a
// failing save must not put in place (0x11).
ParameterValues filled(std::uint8_t byte) {
    ParameterValues values;
    values.fill(byte);
    return values;
}

// The same bytes as body(105), so a file saved from this must equal concat(signature(),
// body(105)).
ParameterValues pattern() {
    ParameterValues values;
    const Bytes bytes = body(values.size());
    std::copy(bytes.begin(), bytes.end(), values.begin());
    return values;
}

class ParameterFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so it needs a modifiable string;
        // the folder is taken from that string afterwards.
        std::string templ = (fs::temp_directory_path() / "prm-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder = templ;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Directory order is unspecified, so the tests compare this list only where at most one name
    // is expected, and otherwise just its size.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder;
};

TEST_F(ParameterFileTest, SaveWritesSignatureAndRowsAndLoadRestoresThem) {
    const fs::path file = folder / "set.prm";
    writeBytes(file, Bytes(180, 0xAB)); // a longer file is replaced, not overlaid
    const ParameterValues saved = pattern();
    ASSERT_TRUE(saveParameterFile(file, saved).ok());

    const Bytes bytes = readBytes(file);
    // Four signature bytes and one byte for each of the 105 rows.
    ASSERT_EQ(bytes.size(), 109u);
    EXPECT_EQ(bytes, concat(signature(), Bytes(saved.begin(), saved.end())));

    ParameterValues loaded = filled(0xEE);
    ASSERT_TRUE(loadParameterFile(file, loaded).ok());
    EXPECT_EQ(loaded, saved);
}

TEST_F(ParameterFileTest, LoadReplacesOnlyTheRowsTheFileHoldsAndOnlyAfterTheSignature) {
    const struct {
        const char* what;
        Bytes content;
        ParameterFileStatus status;
        // Both the row count the load must report and the first row that must still hold the 0xEE
        // set before the load.
        std::size_t rowsReplaced;
    } cases[] = {
        {"109 bytes", concat(signature(), body(105)), ParameterFileStatus::Ok, 105},
        {"180 bytes: the tail is ignored", concat(signature(), body(176)), ParameterFileStatus::Ok, 105},
        {"50 bytes: leading rows only", concat(signature(), body(46)), ParameterFileStatus::Ok, 46},
        {"signature alone", signature(), ParameterFileStatus::Ok, 0},
        {"empty", {}, ParameterFileStatus::NotParameterFile, 0},
        {"three signature bytes", {0x78, 0x56, 0x34}, ParameterFileStatus::NotParameterFile, 0},
        {"other byte order", concat({0x12, 0x34, 0x56, 0x78}, body(105)), ParameterFileStatus::NotParameterFile, 0},
        {"one signature byte off", concat({0x78, 0x56, 0x34, 0x13}, body(105)), ParameterFileStatus::NotParameterFile,
         0},
    };
    const fs::path file = folder / "in.prm";
    for (const auto& c : cases) {
        writeBytes(file, c.content);
        ParameterValues values = filled(0xEE);
        const ParameterFileResult result = loadParameterFile(file, values);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.rowsRead, c.rowsReplaced) << c.what;
        // Byte k of a body depends on k alone, so this one array fits each length above. For the
        // 50-byte file, 50 - 4 = 46: rows 0 to 45 come from it and rows 46 to 104 stay 0xEE.
        const Bytes expected = body(105);
        for (std::size_t row = 0; row < values.size(); ++row)
            ASSERT_EQ(values[row], row < c.rowsReplaced ? expected[row] : 0xEE) << c.what << ", row " << row;
    }
}

TEST_F(ParameterFileTest, LoadFailuresReportTheCauseAndChangeNothing) {
    const struct {
        fs::path path;
        ParameterFileStatus status;
        int error;
    } cases[] = {
        {folder / "missing.prm", ParameterFileStatus::OpenFailed, ENOENT},
        {folder / "missing" / "x.prm", ParameterFileStatus::OpenFailed, ENOENT},
    };
    for (const auto& c : cases) {
        // Starts from real values rather than zeros, so a load that cleared them before failing
        // would be noticed.
        ParameterValues values = pattern();
        const ParameterFileResult result = loadParameterFile(c.path, values);
        EXPECT_EQ(result.status, c.status) << c.path;
        EXPECT_EQ(result.error, c.error) << c.path;
        EXPECT_EQ(values, pattern());
    }
}

// Writers that fail partway, as a full disk or a failing device would.
ssize_t tenBytesThenNoSpace(int fd, const void* data, std::size_t size) {
    // A short write that succeeds, so a caller must go on with the rest. One that offers 109 bytes
    // and then each remainder gets ten writes of 10 through and meets the error with 9 bytes left.
    if (size > 10)
        return ::write(fd, data, 10);
    errno = ENOSPC;
    return -1;
}
// Neither an error nor progress: errno is not set here, and a loop that simply tried again would
// not end. The save is expected to report EIO of its own accord.
ssize_t writesNothing(int, const void*, std::size_t) { return 0; }
int failingSync(int) {
    errno = EIO;
    return -1;
}
int realSync(int fd) { return ::fsync(fd); }

// Where the file system has no unnamed files the save goes through a named
// temporary file instead; both ways are held to the same results.
int noUnnamedFiles(const char*, mode_t) {
    // The error open gives for O_TMPFILE on a file system without support for it.
    errno = EOPNOTSUPP;
    return -1;
}

struct SaveRoute {
    const char* what;
    int (*openUnnamed)(const char*, mode_t);
};
const SaveRoute kRoutes[] = {{"unnamed file", openUnnamedFile}, {"named temporary", noUnnamedFiles}};

// Works on a copy of the operations and replaces just the open step, so the failing writers and
// syncs can be combined with either route.
FileWriteOps through(const SaveRoute& route, FileWriteOps ops = systemFileWriteOps()) {
    ops.openUnnamed = route.openUnnamed;
    return ops;
}

TEST_F(ParameterFileTest, AFailedSaveKeepsThePreviousFileAndLeavesNoTemporary) {
    const struct {
        const char* what;
        FileWriteOps ops;
        int error;
    } cases[] = {
        {"disk full after ten bytes", {tenBytesThenNoSpace, realSync}, ENOSPC},
        {"write makes no progress", {writesNothing, realSync}, EIO},
        {"flush fails", {realWrite, failingSync}, EIO},
    };
    const fs::path file = folder / "keep.prm";
    const Bytes previous = concat(signature(), body(105));
    for (const SaveRoute& route : kRoutes) {
        for (const auto& c : cases) {
            // Restored before each of the six combinations, so that one case's outcome cannot hide
            // or cause another's.
            writeBytes(file, previous);
            const ParameterFileResult result = saveParameterFile(file, filled(0x11), through(route, c.ops));
            EXPECT_EQ(result.status, ParameterFileStatus::IoError) << route.what << ", " << c.what;
            EXPECT_EQ(result.error, c.error) << route.what << ", " << c.what;
            EXPECT_EQ(readBytes(file), previous) << route.what << ", " << c.what;
            // A temporary file left behind on the named route would appear here as a second entry.
            EXPECT_EQ(folderEntries(), std::vector<std::string>{"keep.prm"}) << route.what << ", " << c.what;
        }
    }
}

TEST_F(ParameterFileTest, SavingIntoAMissingFolderFailsToOpenAndCreatesNothing) {
    const ParameterFileResult result = saveParameterFile(folder / "no-such" / "x.prm", pattern());
    EXPECT_EQ(result.status, ParameterFileStatus::OpenFailed);
    EXPECT_EQ(result.error, ENOENT);
    // Also shows that the missing folder was not created on the way.
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(ParameterFileTest, SaveKeepsAnExistingFilesModeAndOwnerAndGivesANewOneTheUsualMode) {
    // Another owner can be kept only by a process allowed to give files away.
    const bool mayChown = ::geteuid() == 0;
    for (const SaveRoute& route : kRoutes) {
        const fs::path existing = folder / "existing.prm";
        const fs::path fresh = folder / "new.prm";
        // The first route leaves this file behind; without the removal the second would replace a
        // file instead of creating one.
        fs::remove(fresh);
        writeBytes(existing, {});
        ::chmod(existing.c_str(), 0640);
        if (mayChown) {
            ASSERT_EQ(::chown(existing.c_str(), 4321, 4322), 0);
        }
        // The mask belongs to the whole process. Both results are kept in variables and asserted
        // after it is restored, so a failed save cannot leave it changed for later tests.
        const mode_t previousMask = ::umask(027);
        const bool savedExisting = saveParameterFile(existing, pattern(), through(route)).ok();
        const bool savedNew = saveParameterFile(fresh, pattern(), through(route)).ok();
        ::umask(previousMask);
        ASSERT_TRUE(savedExisting && savedNew) << route.what;

        struct stat info {};
        ASSERT_EQ(::stat(existing.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u) << route.what;
        if (mayChown) {
            // This branch runs as root, so a replacement file that was not given the old owner
            // would show uid 0.
            EXPECT_EQ(info.st_uid, 4321u) << route.what;
            EXPECT_EQ(info.st_gid, 4322u) << route.what;
        }
        ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
        // 0666 under umask 027, not a temporary file's 0600
        EXPECT_EQ(info.st_mode & 07777, 0640u) << route.what;
        EXPECT_EQ(readBytes(fresh), concat(signature(), body(105))) << route.what;
        EXPECT_EQ(folderEntries().size(), 2u) << route.what;
    }
}

// The links stay links: the file at their end is replaced, or created when
// there is none yet.
TEST_F(ParameterFileTest, SavingThroughSymbolicLinksReplacesTheLinkedFile) {
    fs::create_directory(folder / "real");
    const struct {
        const char* what;
        const char* link;
        // Null makes the link hold the absolute path of the file instead.
        const char* pointsTo; // relative to the link's folder unless absolute
        const char* file;     // where the bytes must land
        bool fileExists;
    } cases[] = {
        {"absolute link", "abs.prm", nullptr, "real/a.prm", true},
        {"relative link", "rel.prm", "real/b.prm", "real/b.prm", true},
        {"link to a link", "chain.prm", "rel.prm", "real/b.prm", true},
        {"link to no file yet", "dangling.prm", "real/c.prm", "real/c.prm", false},
    };
    // The order matters: the link to a link points at rel.prm, which the case before it creates.
    for (const auto& c : cases) {
        const fs::path file = folder / c.file;
        if (c.fileExists)
            writeBytes(file, Bytes(109, 0));
        const fs::path link = folder / c.link;
        fs::create_symlink(c.pointsTo ? fs::path(c.pointsTo) : file, link);
        // Remembered as text, so that a link rewritten to another path with the same end is
        // noticed too.
        const fs::path linkedTo = fs::read_symlink(link);

        ASSERT_TRUE(saveParameterFile(link, pattern()).ok()) << c.what;
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        EXPECT_EQ(fs::read_symlink(link), linkedTo) << c.what;
        EXPECT_EQ(readBytes(file), concat(signature(), body(105))) << c.what;
        writeBytes(file, Bytes(109, 0)); // the next case's link may end here too
    }
    // The four cases end in three files, a.prm, b.prm and c.prm, since two of them share b.prm; a
    // leftover temporary file would be a fourth.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), {}), 3);
}

TEST_F(ParameterFileTest, ALinkLoopIsAFailureToCreate) {
    fs::create_symlink("b.prm", folder / "a.prm");
    fs::create_symlink("a.prm", folder / "b.prm");
    const ParameterFileResult result = saveParameterFile(folder / "a.prm", pattern());
    EXPECT_EQ(result.status, ParameterFileStatus::OpenFailed);
    // Following a.prm leads to b.prm and back again, so there is no final file to create.
    EXPECT_EQ(result.error, ELOOP);
    EXPECT_TRUE(fs::is_symlink(folder / "a.prm"));
}

// A real filesystem with room for one small file only: saving a second set
// there runs out of space while the previous file still takes the room.
class FullFilesystemTest : public ParameterFileTest {
protected:
    void SetUp() override {
        ParameterFileTest::SetUp();
        // tmpfs gives out whole pages, so with 4 KiB pages a single 109-byte file uses up the
        // entire size. The mount goes over the folder the base class has just made.
        if (::geteuid() != 0 || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here";
        mounted = true;
    }
    void TearDown() override {
        // Has to come before the base class removes the folder, because a mount point cannot be
        // removed. The flag matters since TearDown also runs after a skipped SetUp, when nothing
        // was mounted.
        if (mounted)
            ::umount(folder.c_str());
        ParameterFileTest::TearDown();
    }
    bool mounted = false;
};

TEST_F(FullFilesystemTest, SaveThatRunsOutOfSpaceKeepsThePreviousFile) {
    const fs::path file = folder / "set.prm";
    ASSERT_TRUE(saveParameterFile(file, pattern()).ok());

    // The new bytes differ from the saved pattern, so a partial replacement would show in the
    // comparison below.
    const ParameterFileResult result = saveParameterFile(file, filled(0x11));
    EXPECT_EQ(result.status, ParameterFileStatus::IoError);
    EXPECT_EQ(result.error, ENOSPC);
    EXPECT_EQ(readBytes(file), concat(signature(), body(105)));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"set.prm"});
}

} // namespace
