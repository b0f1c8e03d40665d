#include "platform/AtomicFileSave.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxLinkHops = 40; // as the kernel's own limit
constexpr int kNameAttempts = 100;

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file the bytes are meant for: the path's last component followed
// through symbolic links, so that the links stay. Links in the folders on
// the way need no following: the kernel resolves them for every call.
std::string resolveTarget(const std::string& path, int& error) {
    std::string target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return target;
        std::vector<char> buffer(PATH_MAX);
        const ssize_t length = ::readlink(target.c_str(), buffer.data(), buffer.size());
        if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) {
            error = length < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        const std::string next(buffer.data(), static_cast<std::size_t>(length));
        if (next.empty()) {
            error = ENOENT;
            return {};
        }
        const std::string folder = folderOf(target);
        target = next.front() == '/' ? next : (folder == "/" ? "" : folder) + "/" + next;
    }
    error = ELOOP;
    return {};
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
            status >> std::oct >> mask;
            return static_cast<mode_t>(mask & 0777);
        }
    }
    return 022;
}

// What the new file takes over from the one it replaces.
struct Ownership {
    mode_t mode = 0;
    bool keepOwner = false;
    uid_t owner = 0;
    gid_t group = 0;
};

Ownership ownershipFrom(const struct stat* existing) {
    if (!existing)
        return {static_cast<mode_t>(0666 & ~processUmask())};
    return {static_cast<mode_t>(existing->st_mode & 07777), true, existing->st_uid, existing->st_gid};
}

// Gives the new file its owner and mode, writes and flushes it; errno or 0.
// The owner goes first: changing it clears the set-user-ID and set-group-ID bits.
int fillFile(int fd, std::span<const std::uint8_t> bytes, const FileWriteOps& ops, const Ownership& ownership) {
    if (ownership.keepOwner && ::fchown(fd, ownership.owner, ownership.group) != 0) {
        // Someone else's file, or a group this process is not in: it becomes ours.
    }
    if (::fchmod(fd, ownership.mode) != 0)
        return errno;
    if (const int error = writeAllBytes(fd, bytes, ops))
        return error;
    return ops.sync(fd) != 0 ? errno : 0;
}

// Six letters or digits, unpredictable enough that names rarely collide.
std::string randomSuffix() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint8_t noise[6] = {};
    if (::getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
        const auto clock = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        const std::uint64_t mixed = clock * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(::getpid());
        for (std::size_t k = 0; k < sizeof noise; ++k)
            noise[k] = static_cast<std::uint8_t>(mixed >> (8 * k));
    }
    std::string suffix;
    for (const std::uint8_t byte : noise)
        suffix += kLetters[byte % (sizeof kLetters - 1)];
    return suffix;
}

std::string temporaryStem(const std::string& target) { return folderOf(target) + "/." + baseNameOf(target) + "."; }

// Gives the unnamed file behind `fd` the name `name`; errno or 0. Through
// /proc first, which any process may; by the descriptor itself where /proc
// is missing, which needs more privilege.
int linkUnnamed(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    if (error != ENOENT)
        return error;
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// The errors that mean this file system or system gives no unnamed files
// (or cannot name one), as opposed to a failure of this save.
bool noUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }
bool cannotLinkUnnamed(int error) { return error == ENOENT || error == EPERM || error == EOPNOTSUPP; }

// Puts the flushed unnamed file at `target`; nullopt when it cannot be named here.
std::optional<FileSaveResult> publishUnnamed(int fd, const std::string& target, bool targetExists) {
    if (!targetExists) {
        const int error = linkUnnamed(fd, target);
        if (error == 0)
            return FileSaveResult{};
        if (cannotLinkUnnamed(error))
            return std::nullopt;
        if (error != EEXIST)
            return FileSaveResult{FileSaveStep::Replace, error};
        // Created meanwhile: replaced as an existing file is.
    }
    const std::string stem = temporaryStem(target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string temporary = stem + randomSuffix();
        const int error = linkUnnamed(fd, temporary);
        if (error == EEXIST)
            continue;
        if (error != 0) {
            if (cannotLinkUnnamed(error))
                return std::nullopt;
            return FileSaveResult{FileSaveStep::Replace, error};
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            const int renameError = errno;
            ::unlink(temporary.c_str());
            return FileSaveResult{FileSaveStep::Replace, renameError};
        }
        return FileSaveResult{};
    }
    return FileSaveResult{FileSaveStep::Replace, EEXIST};
}

// The save through an unnamed file; nullopt when the file system has none.
std::optional<FileSaveResult> saveThroughUnnamedFile(const std::string& target, bool targetExists,
                                                     const Ownership& ownership, std::span<const std::uint8_t> bytes,
                                                     const FileWriteOps& ops) {
    const int fd = ops.openUnnamed(folderOf(target).c_str(), ownership.mode);
    if (fd < 0) {
        const int error = errno;
        if (noUnnamedFiles(error))
            return std::nullopt;
        return FileSaveResult{FileSaveStep::Create, error};
    }
    std::optional<FileSaveResult> result;
    if (const int error = fillFile(fd, bytes, ops, ownership))
        result = FileSaveResult{FileSaveStep::Write, error};
    else
        result = publishUnnamed(fd, target, targetExists);
    // Flushed before it was linked: closing has nothing left to report.
    ::close(fd);
    return result;
}

// The save through a named temporary file beside the target.
FileSaveResult saveThroughNamedFile(const std::string& target, const Ownership& ownership,
                                    std::span<const std::uint8_t> bytes, const FileWriteOps& ops) {
    std::string temporary = temporaryStem(target) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return {FileSaveStep::Create, errno};
    int error = fillFile(fd, bytes, ops, ownership);
    if (::close(fd) != 0 && !error)
        error = errno;
    if (error) {
        ::unlink(temporary.c_str());
        return {FileSaveStep::Write, error};
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        return {FileSaveStep::Replace, error};
    }
    return {};
}

// Makes the new name itself durable; a folder that cannot be flushed is no failure.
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

int openUnnamedFile(const char* folder, mode_t mode) { return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); }

int probeFileCreation(const std::string& folder) {
    const int fd = openUnnamedFile(folder.c_str(), 0600);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    if (!noUnnamedFiles(errno))
        return errno;
    std::string name = folder + "/.zeltctl-check-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named < 0)
        return errno;
    ::unlink(name.c_str());
    ::close(named);
    return 0;
}

const FileWriteOps& systemFileWriteOps() {
    static const FileWriteOps ops{systemWrite, systemSync};
    return ops;
}

FileSaveResult saveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                  const FileWriteOps& ops) {
    int error = 0;
    const std::string target = resolveTarget(path, error);
    if (target.empty())
        return {FileSaveStep::Create, error ? error : ENOENT};
    struct stat existing {};
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        return {FileSaveStep::Create, errno};
    if (exists && !S_ISREG(existing.st_mode))
        return {FileSaveStep::Refused, 0, fileKindOf(existing.st_mode)};
    const Ownership ownership = ownershipFrom(exists ? &existing : nullptr);

    std::optional<FileSaveResult> result = saveThroughUnnamedFile(target, exists, ownership, bytes, ops);
    if (!result)
        result = saveThroughNamedFile(target, ownership, bytes, ops);
    if (result->failedStep == FileSaveStep::Done)
        syncFolder(folderOf(target));
    return *result;
}
