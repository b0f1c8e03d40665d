// Replaces a file's contents without ever leaving it half written: the bytes go
// to a temporary file in the same folder, which is flushed to disk and then
// renamed over the target. A failure at any step leaves the previous file as
// it was and removes the temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

// The two calls that put the bytes on disk; tests pass failing ones.
struct FileWriteOps {
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*sync)(int fd);
};
const FileWriteOps& systemFileWriteOps();

enum class FileSaveStep {
    Done,
    Create,  // the temporary file could not be made (missing or unwritable folder)
    Write,   // writing, flushing or closing it failed
    Replace, // renaming it over the target failed
};

struct FileSaveResult {
    FileSaveStep failedStep = FileSaveStep::Done;
    int error = 0; // errno of the failed step
};

// A target that is a symbolic link keeps the link: the file it points to is
// replaced. The new file keeps the mode of the one it replaces; a new one gets
// the mode that creating it directly would have given.
FileSaveResult saveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                  const FileWriteOps& ops = systemFileWriteOps());
