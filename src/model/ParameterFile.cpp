/*
 * Moves a device's parameter bytes between memory and a file image led by a signature. Loading
 * opens the path, reads into a fixed buffer, and only then lets the decoder check the signature
 * and overwrite values. Saving encodes the complete image first and hands it to the atomic save.
 * Failures from either direction end up in one result type, whose status decides the wording and
 * whether errno or the file kind is meaningful.
 */
#include "model/ParameterFile.h"

#include "platform/ReadableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Reads until `buffer` is full or the file ends; returns errno or 0.
int readUpTo(const ReadableFile& file, std::span<std::uint8_t> buffer, std::size_t& length) {
    length = 0;
    while (length < buffer.size()) {
        int error = 0;
        // A read may return fewer bytes than asked, so each pass continues at the offset reached;
        // zero means the end of the file.
        const long got = file.read(buffer.data() + length, buffer.size() - length, error);
        if (got < 0)
            return error;
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    return 0;
}

ParameterFileResult fromSave(const FileSaveResult& save) {
    switch (save.failedStep) {
    case FileSaveStep::Done:
        return {};
    case FileSaveStep::Create:
        return {ParameterFileStatus::OpenFailed, save.error};
    // A refusal is reported with error 0 and the kind of file found at the path.
    case FileSaveStep::Refused:
        return {ParameterFileStatus::NotRegularFile, 0, 0, save.kind};
    case FileSaveStep::Write:
    case FileSaveStep::Replace:
        break;
    }
    return {ParameterFileStatus::IoError, save.error};
}

} // namespace

std::string ParameterFileResult::description() const {
    switch (status) {
    case ParameterFileStatus::Ok:
        return "ok";
    case ParameterFileStatus::OpenFailed:
        return std::string("cannot open: ") + std::strerror(error);
    case ParameterFileStatus::NotParameterFile:
        return "not a parameter file";
    case ParameterFileStatus::NotRegularFile:
        return notRegularFileText(kind);
    case ParameterFileStatus::IoError:
        break;
    }
    return std::string("input/output error: ") + std::strerror(error);
}

ParameterFileStatus decodeParameterFile(std::span<const std::uint8_t> bytes, ParameterValues& values) {
    const std::size_t signatureSize = kParameterFileSignature.size();
    // The length test must come first: std::equal reads four bytes from the input without checking
    // where it ends.
    if (bytes.size() < signatureSize ||
        !std::equal(kParameterFileSignature.begin(), kParameterFileSignature.end(), bytes.begin()))
        return ParameterFileStatus::NotParameterFile;
    // The count is limited by both sides: 54 input bytes replace rows 0 to 49 and leave 50 to 104
    // alone, while 200 bytes replace just the 105 rows.
    const auto body = bytes.subspan(signatureSize, std::min(bytes.size() - signatureSize, values.size()));
    std::copy(body.begin(), body.end(), values.begin());
    return ParameterFileStatus::Ok;
}

std::array<std::uint8_t, kParameterFileSize> encodeParameterFile(const ParameterValues& values) {
    std::array<std::uint8_t, kParameterFileSize> bytes{};
    const auto next = std::copy(kParameterFileSignature.begin(), kParameterFileSignature.end(), bytes.begin());
    std::copy(values.begin(), values.end(), next);
    return bytes;
}

ParameterFileResult loadParameterFile(const std::string& path, ParameterValues& values) {
    const ReadableFile file(path);
    if (file.refused())
        return {ParameterFileStatus::NotRegularFile, 0, 0, file.kind()};
    if (!file.isOpen())
        return {ParameterFileStatus::OpenFailed, file.error()};
    std::array<std::uint8_t, kParameterFileSize> bytes{};
    std::size_t length = 0;
    const int error = readUpTo(file, bytes, length);
    if (error)
        return {ParameterFileStatus::IoError, error};
    // The whole file is read before any value changes, so a read error
    // leaves the values untouched.
    const ParameterFileStatus status = decodeParameterFile(std::span(bytes).first(length), values);
    // The subtraction is done only for Ok, which guarantees at least four bytes; for a 3-byte file
    // the unsigned difference would wrap. A full 109 bytes gives 105 rows.
    const std::size_t rows = status == ParameterFileStatus::Ok ? length - kParameterFileSignature.size() : 0;
    return {status, 0, rows};
}

ParameterFileResult saveParameterFile(const std::string& path, const ParameterValues& values, const FileWriteOps& ops) {
    const auto bytes = encodeParameterFile(values);
    return fromSave(saveFileAtomically(path, bytes, ops));
}
