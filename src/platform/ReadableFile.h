// A user-given file opened for reading. Only a regular file is opened: a FIFO
// without a writer or a device would block the reader or act on the device,
// so anything else is refused without waiting, before opening and again on
// what was opened (the path may change in between).
#pragma once

#include "platform/FileKind.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ReadableFile {
public:
    explicit ReadableFile(const std::string& path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The path names something other than a regular file, left unread.
    bool refused() const { return kind_ != FileKind::Regular; }
    FileKind kind() const { return kind_; }
    int error() const { return error_; } // errno when neither open nor refused
    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; } // when opened
    // Reads up to `size` bytes: the number read, 0 at the end of the file, or
    // -1 with `error` set (interruptions are retried).
    long read(void* data, std::size_t size, int& error) const;

private:
    int fd_ = -1;
    int error_ = 0;
    FileKind kind_ = FileKind::Regular;
    std::uint64_t size_ = 0;
};
