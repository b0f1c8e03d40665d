// A save killed part way: a child process saves a parameter file, is held at
// a point inside the save and killed there with SIGKILL. The folder must then
// hold the previous file unchanged (or nothing, where there was none) and no
// temporary file.
#include "FileTestSupport.h"
#include "model/ParameterFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kHeld = 'h';     // the child reached its hold point
constexpr char kFinished = 'f'; // the save ended without reaching it
int reportFd = -1;              // the child's end of the pipe to the test

// Tells the test where the child is and waits there to be killed.
[[noreturn]] void holdHere() {
    const char held = kHeld;
    if (::write(reportFd, &held, 1) != 1)
        ::_exit(3);
    for (;;)
        ::pause();
}

// Half the bytes are in the new file when the child stops.
ssize_t writeHalfThenHold(int fd, const void* data, std::size_t size) {
    if (::write(fd, data, size / 2) < 0)
        ::_exit(4);
    holdHere();
}
// The new file is complete and on disk, not yet in place.
int syncThenHold(int fd) {
    if (::fsync(fd) != 0)
        ::_exit(5);
    holdHere();
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

bool folderHasUnnamedFiles(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

class KilledSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "killed-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder = templ;
        if (!folderHasUnnamedFiles(folder))
            GTEST_SKIP() << "the file system of " << folder << " has no unnamed files";
    }
    void TearDown() override {
        if (!folder.empty())
            fs::remove_all(folder);
    }

    // Runs the save in a child held by `ops`, kills it there; what the
    // child told before it died.
    char killSaveAtHold(const fs::path& path, const FileWriteOps& ops) {
        int channel[2];
        EXPECT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            reportFd = channel[1];
            ParameterValues values;
            values.fill(0x11);
            saveParameterFile(path, values, ops);
            const char finished = kFinished;
            ::_exit(::write(reportFd, &finished, 1) == 1 ? 0 : 6);
        }
        ::close(channel[1]);
        char told = 0;
        pollfd entry{channel[0], POLLIN, 0};
        // Generous: a loaded machine may take long to start the child.
        if (::poll(&entry, 1, 30000) == 1 && ::read(channel[0], &told, 1) != 1)
            told = 0;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(channel[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        return told;
    }

    fs::path folder;
};

TEST_F(KilledSaveTest, LeavesThePreviousFileOrNothingAndNoTemporary) {
    const struct {
        const char* what;
        FileWriteOps ops;
    } points[] = {
        {"killed while writing", {writeHalfThenHold, [](int fd) { return ::fsync(fd); }}},
        {"killed after flushing, before the file is in place", {realWrite, syncThenHold}},
    };
    Bytes previous(kParameterFileSize);
    for (std::size_t k = 0; k < previous.size(); ++k)
        previous[k] = static_cast<std::uint8_t>(k * 5 + 3);
    for (const bool existing : {true, false}) {
        for (const auto& point : points) {
            const std::string what = std::string(point.what) + (existing ? ", replacing a file" : ", new file");
            const fs::path path = folder / "set.prm";
            for (const auto& entry : fs::directory_iterator(folder))
                fs::remove(entry.path());
            if (existing) {
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(previous.data()),
                           static_cast<std::streamsize>(previous.size()));
            }

            ASSERT_EQ(killSaveAtHold(path, point.ops), kHeld) << what;
            EXPECT_EQ(entries(folder), existing ? std::vector<std::string>{"set.prm"} : std::vector<std::string>{})
                << what;
            if (existing) {
                EXPECT_EQ(readBytes(path), previous) << what;
            }
        }
    }
}

} // namespace
