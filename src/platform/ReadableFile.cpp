/*
 * Opens a regular file in the constructor and reads it through a plain descriptor that the
 * destructor closes. The constructor ends in one of three states: open, refused with the kind set,
 * or failed with the errno kept; callers check this before reading.
 */
#include "platform/ReadableFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ReadableFile::ReadableFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error_ = errno;
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        kind_ = fileKindOf(info.st_mode);
        return;
    }
    // Non-blocking, so that a FIFO or device swapped in since the check does
    // not hold the open; a regular file reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    if (::fstat(fd, &info) != 0) {
        error_ = errno;
        ::close(fd);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        kind_ = fileKindOf(info.st_mode);
        ::close(fd);
        return;
    }
    // The flag was needed only for the open; it is taken off again while the other status flags
    // stay.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error_ = errno;
        ::close(fd);
        return;
    }
    // Set only after the last check, so isOpen never reports a half-checked file and the early
    // returns close their own descriptor.
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
}

ReadableFile::~ReadableFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

long ReadableFile::read(void* data, std::size_t size, int& error) const {
    for (;;) {
        const ssize_t got = ::read(fd_, data, size);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}
