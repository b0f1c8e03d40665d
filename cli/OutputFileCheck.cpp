#include "cli/OutputFileCheck.h"

#include "platform/AtomicFileSave.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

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
    if (const int failed = probeFileCreation(target.parent_path().string()))
        return std::strerror(failed);
    return std::nullopt;
}
