// Parameter files on Windows: the save through a temporary file and
// MoveFileEx, and the refusals of what is not a regular file.
#include "model/ParameterFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// Going through char8_t makes the path constructor read the bytes as UTF-8; from a plain char
// string Windows would use the process's narrow code page.
fs::path fromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

class Win32Files : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, so the tests of this fixture do not share
        // files.
        folder_ = fs::temp_directory_path() /
                  ("zelt-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an aborted run would spoil the entry counts, so the folder starts out
        // empty.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // UTF-8, as the program passes paths on.
    std::string path(const std::string& name) const {
        const std::u8string text = (folder_ / fromUtf8(name)).u8string();
        return std::string(text.begin(), text.end());
    }
    // Counts files and folders directly inside the test folder, which makes a forgotten temporary
    // file visible.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
};

// Consecutive byte values from `first`, wrapping after 255: valuesFrom(7) starts 7, 8, 9.
// Different starts differ in every position, so a mix of two saves cannot pass for either.
ParameterValues valuesFrom(std::uint8_t first) {
    ParameterValues values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::uint8_t>(first + i);
    return values;
}
} // namespace

TEST_F(Win32Files, ASaveReplacesTheFileWholeAndLeavesNothingElse) {
    const std::string file = path("реле.prm"); // a Cyrillic name survives the UTF-16 calls
    ASSERT_TRUE(saveParameterFile(file, valuesFrom(1)).ok());
    // The second save meets an existing file, so it exercises replacement and not just creation.
    ASSERT_TRUE(saveParameterFile(file, valuesFrom(7)).ok());
    ParameterValues loaded{};
    ASSERT_TRUE(loadParameterFile(file, loaded).ok());
    EXPECT_EQ(loaded, valuesFrom(7));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(Win32Files, AFolderIsRefusedAndAMissingFileCannotBeOpened) {
    const std::string sub = path("folder.prm");
    fs::create_directory(sub);
    EXPECT_EQ(saveParameterFile(sub, valuesFrom(1)).status, ParameterFileStatus::NotRegularFile);
    ParameterValues loaded{};
    EXPECT_EQ(loadParameterFile(sub, loaded).status, ParameterFileStatus::NotRegularFile);
    EXPECT_EQ(loadParameterFile(path("missing.prm"), loaded).status, ParameterFileStatus::OpenFailed);
    EXPECT_EQ(saveParameterFile(path("no-folder/x.prm"), valuesFrom(1)).status, ParameterFileStatus::OpenFailed);
    // The one entry is the subfolder itself; neither refused save left a file beside it.
    EXPECT_EQ(entries(), 1u);
}

TEST_F(Win32Files, AShortOrForeignFileIsNotAParameterFile) {
    const std::string file = path("short.prm");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(fromUtf8(file), std::ios::binary) << "ab";
    // A recognisable pattern instead of zeros shows whether a refused load touched the caller's
    // values.
    ParameterValues loaded = valuesFrom(3);
    EXPECT_EQ(loadParameterFile(file, loaded).status, ParameterFileStatus::NotParameterFile);
    EXPECT_EQ(loaded, valuesFrom(3));
}
