#include "cli/OutputFileCheck.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Makes a file in `folder` and removes it at once: an unnamed one where the
// file system has them, else a named temporary. 0 or the errno.
int tryCreateIn(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    std::string name = (folder / ".zeltctl-check-XXXXXX").string();
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named < 0)
        return errno;
    unlink(name.c_str());
    close(named);
    return 0;
}
} // namespace

std::optional<std::string> outputFileProblem(const std::string& path) {
    std::error_code error;
    // Resolves the links on the way, the last one included when it leads to an existing file.
    const fs::path target = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        return error.message();
    const fs::file_status status = fs::status(target, error);
    if (fs::is_directory(status))
        return "is a folder";
    if (fs::exists(status) && !fs::is_regular_file(status))
        return "not a regular file";
    if (const int failed = tryCreateIn(target.parent_path()))
        return std::strerror(failed);
    return std::nullopt;
}
