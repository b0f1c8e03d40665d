/*
 * Joins the codec to the disk: loading wraps an open file as an OscillogramSource for the decoder,
 * saving hands the encoded bytes to saveFileAtomically. Both turn the outcome into an
 * OscillogramFileResult, which pairs the status with the errno or the kind of path behind it. The
 * decoder knows only that a read failed, so FileSource remembers why, and loadOpened uses that to
 * tell a shortened file from a failing device.
 */
#include "scope/OscillogramFile.h"

#include "platform/ReadableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A regular file read straight through; remaining() counts from its size.
class FileSource final : public OscillogramSource {
public:
    explicit FileSource(const ReadableFile& file) : file_(file), remaining_(file.size()) {}
    bool read(void* data, std::size_t size) override {
        auto* bytes = static_cast<std::uint8_t*>(data);
        // One read may return fewer bytes than asked, so the rest is requested until the block is
        // whole.
        for (std::size_t done = 0; done < size;) {
            int error = 0;
            const long got = file_.read(bytes + done, size - done, error);
            if (got <= 0) {
                error_ = got < 0 ? error : 0; // 0: the file got shorter while being read
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        // Clamped, because the unsigned count would wrap if more were read than the size taken at
        // the start.
        remaining_ -= std::min<std::uint64_t>(remaining_, size);
        return true;
    }
    std::uint64_t remaining() const override { return remaining_; }
    int error() const { return error_; }

private:
    const ReadableFile& file_;
    std::uint64_t remaining_;
    int error_ = 0;
};

OscillogramFileResult loadOpened(const ReadableFile& file, ScopeTraces& traces, OscillogramFileCounts* counts) {
    FileSource source(file);
    const OscillogramFileStatus status = decodeOscillogram(source, traces, counts);
    // The file ended early although its size promised more: that is damage and not a device
    // failure, so no errno goes with it.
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
    case FileSaveStep::Refused:
        return {OscillogramFileStatus::NotRegularFile, 0, save.kind};
    // A failure after creation counts as input/output.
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
    case OscillogramFileStatus::NotRegularFile:
        return notRegularFileText(kind);
    case OscillogramFileStatus::Malformed:
        return "input/output error: the file is truncated or damaged";
    case OscillogramFileStatus::IoError:
        break;
    }
    return std::string("input/output error: ") + std::strerror(error);
}

OscillogramFileResult loadOscillogramFile(const std::string& path, ScopeTraces& traces, OscillogramFileCounts* counts) {
    const ReadableFile file(path);
    // Asked before isOpen, so that a directory or FIFO is reported by its kind and not as a failed
    // opening.
    if (file.refused())
        return {OscillogramFileStatus::NotRegularFile, 0, file.kind()};
    if (!file.isOpen())
        return {OscillogramFileStatus::OpenFailed, file.error()};
    return loadOpened(file, traces, counts);
}

OscillogramFileResult saveOscillogramFile(const std::string& path, const ScopeTraces& traces, const FileWriteOps& ops) {
    // The whole image is built in memory before the path is touched.
    return fromSave(saveFileAtomically(path, encodeOscillogram(traces), ops));
}
