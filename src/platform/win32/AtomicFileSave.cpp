/*
 * Saves a file on Windows so that the target holds either its old content or the whole new one.
 * saveFileAtomically() checks the target, writes and flushes a temporary file through the given
 * operations, closes it and moves it over the target; the result names the step that failed and
 * its errno value. probeFileCreation() uses the same temporary-file code to find out whether a
 * folder accepts new files.
 */
#include "platform/AtomicFileSave.h"

#include "platform/win32/WideText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

// Windows has no unnamed files: the bytes go to a temporary file beside the
// target, flushed to disk, which then replaces the target in one step
// (MoveFileEx with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). A
// killed process may leave the temporary file behind, never a partial target.
namespace {
constexpr int kNameAttempts = 100;

std::size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// The temporary file lies in the target's own folder, hence on the same volume, where the move is
// a rename and not a copy. "C:\data\a.prm" gives "C:\data\.a.prm.<number>.tmp".
std::string temporaryName(const std::string& target, int attempt) {
    const auto slash = lastSeparator(target);
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    // Cut to 200 bytes so that the dots, up to ten digits and ".tmp" still fit into the 255
    // characters a file name may have: 216 at most.
    const std::string base = (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 200);
    const auto clock = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long mixed = (clock * 0x9E3779B97F4A7C15ull) ^ GetCurrentProcessId() ^ attempt;
    return folder + "." + base + "." + std::to_string(mixed % 1000000007ull) + ".tmp";
}

// MoveFileEx reports through GetLastError(), while the other steps set errno; this brings both to
// errno values.
int errnoOf(DWORD code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}

// Creates a new temporary file for the target; its name in `name`.
int createTemporary(const std::string& target, std::wstring& name) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = widenUtf8(temporaryName(target, attempt));
        const int fd =
            ::_wopen(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        // A name already taken is the one failure worth another attempt; any other is returned at
        // once with errno intact.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

ssize_t systemWrite(int fd, const void* data, std::size_t size) {
    // _write takes an unsigned count and returns an int, so one call is held to 1 GiB. A larger
    // request comes back as a short count, and the caller has to go on from there.
    return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
int systemSync(int fd) { return ::_commit(fd); }
} // namespace

int openUnnamedFile(const char*, mode_t) {
    errno = EOPNOTSUPP;
    return -1;
}

const FileWriteOps& systemFileWriteOps() {
    static const FileWriteOps ops{systemWrite, systemSync};
    return ops;
}

int probeFileCreation(const std::string& folder) {
    std::wstring name;
    const int fd = createTemporary(folder + "\\.zeltctl-check", name);
    if (fd < 0)
        return errno;
    ::_close(fd);
    ::_wunlink(name.c_str());
    return 0;
}

FileSaveResult saveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                  const FileWriteOps& ops) {
    const std::wstring target = widenUtf8(path);
    struct _stat64 existing {};
    const bool exists = ::_wstat64(target.c_str(), &existing) == 0;
    // ENOENT means a new file is to be made; any other failure to examine the target ends the save
    // before anything is written.
    if (!exists && errno != ENOENT)
        return {FileSaveStep::Create, errno};
    if (exists && (existing.st_mode & _S_IFMT) != _S_IFREG)
        return {FileSaveStep::Refused, 0, fileKindOf(existing.st_mode)};

    std::wstring temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0)
        return {FileSaveStep::Create, errno};
    int error = writeAllBytes(fd, bytes, ops);
    // The flush comes before the move, so that the target's name never leads to data not yet on
    // disk.
    if (!error && ops.sync(fd) != 0)
        error = errno;
    // The file is closed even after an error, because Windows neither moves nor deletes it while
    // this descriptor is open. The first error is the one kept.
    if (::_close(fd) != 0 && !error)
        error = errno;
    if (error) {
        ::_wunlink(temporary.c_str());
        return {FileSaveStep::Write, error};
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The code is fetched before _wunlink, which could overwrite it.
        error = errnoOf(GetLastError());
        ::_wunlink(temporary.c_str());
        return {FileSaveStep::Replace, error};
    }
    return {};
}
