// Replaces a regular file's contents so that whatever happens, a process
// killed at any moment included, the path holds either the previous file or
// the complete new one. The bytes go to an unnamed file in the target's folder,
// which is flushed to disk and only then linked into place: directly when
// there is no file yet, else under a temporary name at once renamed over the
// target. Where the file system has no unnamed files, a named temporary file
// takes its place (that one a killed process leaves behind). A failure at any
// step leaves the previous file as it was and removes what the save made.
#pragma once

#include "platform/FileKind.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

// Opens an unnamed file in `folder` for writing; -1 with errno when there is
// none to be had (EOPNOTSUPP where the file system has no unnamed files).
int openUnnamedFile(const char* folder, mode_t mode);

// The calls that put the bytes on disk; tests pass failing or holding ones.
struct FileWriteOps {
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*sync)(int fd);
    int (*openUnnamed)(const char* folder, mode_t mode) = openUnnamedFile;
};
const FileWriteOps& systemFileWriteOps();
// Writes all of `bytes` through ops.write, retrying interrupted and short
// writes; errno or 0 (EIO for a write that took nothing).
int writeAllBytes(int fd, std::span<const std::uint8_t> bytes, const FileWriteOps& ops);

enum class FileSaveStep {
    Done,
    Create,  // the new file could not be made (missing or unwritable folder)
    Write,   // writing, flushing or closing it failed
    Replace, // linking or renaming it into place failed
    Refused, // the target exists and is not a regular file; it is left as it is
};

struct FileSaveResult {
    FileSaveStep failedStep = FileSaveStep::Done;
    int error = 0;                     // errno of the failed step
    FileKind kind = FileKind::Regular; // what the target is, when refused
};

// Whether a file can be made in `folder`: makes one and removes it at once.
// 0 or the errno. Nothing else in the folder is touched.
int probeFileCreation(const std::string& folder);

// A target that is a symbolic link keeps the link: the file it points to is
// replaced (or created, when the link points to no file yet). The new file
// keeps the mode and, where the process may set it, the owner of the one it
// replaces; a new one gets the mode that creating it directly would have given.
FileSaveResult saveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                  const FileWriteOps& ops = systemFileWriteOps());
