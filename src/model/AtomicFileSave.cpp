/*
 * Saves a block of bytes through a hidden temporary file next to the real target.
 * saveFileAtomically resolves a link first, since folder, name and mode are all taken from the
 * file behind it, then creates, fills and renames the temporary, and flushes the folder last. Data
 * writes and the file's flush go through FileWriteOps, while the other calls go straight to the
 * system. The helpers that fill the file hand back an errno value, with 0 for success, and the
 * caller pairs it with the step that failed.
 */
#include "model/AtomicFileSave.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file the bytes are meant for: through a symbolic link to its target.
std::string resolveTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // A slash at position 0 is the root itself: "/a" gives "/", while "/etc/a" gives "/etc".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Shortened so that the temporary name stays within the length limit of a name.
std::string baseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return base.substr(0, 200);
}

// Read without changing it (umask() itself would change it, racing other threads).
mode_t processUmask() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "Umask:") {
            unsigned mask = 022;
            // The mask is printed in octal, so "0022" must be read as 18, not 22.
            status >> std::oct >> mask;
            return static_cast<mode_t>(mask & 0777);
        }
    }
    // Used when the status file cannot be read or has no such entry.
    return 022;
}

mode_t modeForTarget(const std::string& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    // With a mask of 022 a new file gets 0644.
    return 0666 & ~processUmask();
}

int writeAll(int fd, std::span<const std::uint8_t> bytes, const FileWriteOps& ops) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the data; the next one goes on from the first byte not yet
        // taken.
        const ssize_t written = ops.write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno and would repeat forever, so it is reported as EIO.
        if (written <= 0)
            return written < 0 ? errno : EIO;
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

// Writes, flushes and closes the temporary file; returns errno or 0.
int fillTemporary(int fd, std::span<const std::uint8_t> bytes, const FileWriteOps& ops, mode_t mode) {
    // mkostemp creates the file with mode 0600; fchmod is not subject to the umask, so the mode
    // arrives exactly as computed.
    int error = ::fchmod(fd, mode) != 0 ? errno : 0;
    if (!error)
        error = writeAll(fd, bytes, ops);
    if (!error && ops.sync(fd) != 0)
        error = errno;
    // The descriptor is closed after a failure too, but the first error is the one reported.
    if (::close(fd) != 0 && !error)
        error = errno;
    return error;
}

// Makes the rename itself durable; a folder that cannot be flushed is no failure.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

ssize_t systemWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int systemSync(int fd) { return ::fsync(fd); }

} // namespace

const FileWriteOps& systemFileWriteOps() {
    static const FileWriteOps ops{systemWrite, systemSync};
    return ops;
}

FileSaveResult saveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                  const FileWriteOps& ops) {
    const std::string target = resolveTarget(path);
    const std::string folder = folderOf(target);
    // The same folder means the same file system, which rename needs.
    std::string temporary = folder + "/." + baseNameOf(target) + ".XXXXXX";
    const mode_t mode = modeForTarget(target);
    // mkostemp replaces the X characters in place, so from here on the string holds the real name.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return {FileSaveStep::Create, errno};
    if (const int error = fillTemporary(fd, bytes, ops, mode)) {
        ::unlink(temporary.c_str());
        return {FileSaveStep::Write, error};
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // Kept before unlink, which may overwrite errno.
        const int error = errno;
        ::unlink(temporary.c_str());
        return {FileSaveStep::Replace, error};
    }
    syncFolder(folder);
    return {};
}
