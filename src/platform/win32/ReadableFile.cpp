/*
 * Opens a regular file for binary reading and keeps its descriptor and size; a failure leaves
 * either an errno value or the kind of the non-regular file found.
 */
#include "platform/ReadableFile.h"

#include "platform/win32/WideText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

ReadableFile::ReadableFile(const std::string& path) {
    const std::wstring name = widenUtf8(path);
    struct _stat64 info {};
    if (::_wstat64(name.c_str(), &info) != 0) {
        error_ = errno;
        return;
    }
    if ((info.st_mode & _S_IFMT) != _S_IFREG) {
        kind_ = fileKindOf(info.st_mode);
        return;
    }
    const int fd = ::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    // Checked again on the descriptor, since the path may have come to name something else after
    // the first check.
    if (::_fstat64(fd, &info) != 0) {
        // Saved before _close, which may change errno.
        error_ = errno;
        ::_close(fd);
        return;
    }
    if ((info.st_mode & _S_IFMT) != _S_IFREG) {
        kind_ = fileKindOf(info.st_mode);
        ::_close(fd);
        return;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
}

ReadableFile::~ReadableFile() {
    if (fd_ >= 0)
        ::_close(fd_);
}

long ReadableFile::read(void* data, std::size_t size, int& error) const {
    // _read returns an int, so larger requests are cut to INT_MAX and may yield fewer bytes than
    // asked.
    const int got = ::_read(fd_, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    if (got < 0)
        error = errno;
    return got;
}
