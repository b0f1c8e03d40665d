#include "scope/OscillogramFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A regular file read straight through; remaining() counts from its size.
class FileSource final : public OscillogramSource {
public:
    FileSource(int fd, std::uint64_t size) : fd_(fd), remaining_(size) {}
    bool read(void* data, std::size_t size) override {
        auto* bytes = static_cast<std::uint8_t*>(data);
        for (std::size_t done = 0; done < size;) {
            const ssize_t got = ::read(fd_, bytes + done, size - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                error_ = got < 0 ? errno : 0; // 0: the file got shorter while being read
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        remaining_ -= std::min<std::uint64_t>(remaining_, size);
        return true;
    }
    std::uint64_t remaining() const override { return remaining_; }
    int error() const { return error_; }

private:
    int fd_;
    std::uint64_t remaining_;
    int error_ = 0;
};

OscillogramFileResult loadOpened(int fd, ScopeTraces& traces, OscillogramFileCounts* counts) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {OscillogramFileStatus::IoError, errno};
    if (!S_ISREG(info.st_mode))
        return {OscillogramFileStatus::OpenFailed, S_ISDIR(info.st_mode) ? EISDIR : EINVAL};
    FileSource source(fd, static_cast<std::uint64_t>(info.st_size));
    const OscillogramFileStatus status = decodeOscillogram(source, traces, counts);
    if (status == OscillogramFileStatus::IoError && source.error() == 0)
        return {OscillogramFileStatus::Malformed, 0};
    return {status, status == OscillogramFileStatus::IoError ? source.error() : 0};
}

OscillogramFileResult fromSave(const FileSaveResult& save) {
    switch (save.failedStep) {
    case FileSaveStep::Done:
        return {};
    case FileSaveStep::Create:
        return {OscillogramFileStatus::OpenFailed, save.error};
    case FileSaveStep::Write:
    case FileSaveStep::Replace:
        break;
    }
    return {OscillogramFileStatus::IoError, save.error};
}

} // namespace

std::string OscillogramFileResult::description() const {
    switch (status) {
    case OscillogramFileStatus::Ok:
        return "ok";
    case OscillogramFileStatus::OpenFailed:
        return std::string("cannot open: ") + std::strerror(error);
    case OscillogramFileStatus::NotOscillogramFile:
        return "not an oscillogram file";
    case OscillogramFileStatus::Malformed:
        return "input/output error: the file is truncated or damaged";
    case OscillogramFileStatus::IoError:
        break;
    }
    return std::string("input/output error: ") + std::strerror(error);
}

OscillogramFileResult loadOscillogramFile(const std::string& path, ScopeTraces& traces,
                                          OscillogramFileCounts* counts) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {OscillogramFileStatus::OpenFailed, errno};
    const OscillogramFileResult result = loadOpened(fd, traces, counts);
    ::close(fd);
    return result;
}

OscillogramFileResult saveOscillogramFile(const std::string& path, const ScopeTraces& traces,
                                          const FileWriteOps& ops) {
    return fromSave(saveFileAtomically(path, encodeOscillogram(traces), ops));
}
