// The parameter file: a device's 105 parameter bytes behind a four-byte
// signature, 109 bytes in all, in catalogue-row order.
#pragma once

#include "model/ParameterCatalogue.h"
#include "platform/AtomicFileSave.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using ParameterValues = std::array<std::uint8_t, kParameterCount>;

// 0x12345678 stored little-endian.
inline constexpr std::array<std::uint8_t, 4> kParameterFileSignature = {0x78, 0x56, 0x34, 0x12};
inline constexpr std::size_t kParameterFileSize = kParameterFileSignature.size() + kParameterCount;

enum class ParameterFileStatus {
    Ok,
    OpenFailed,       // the file could not be opened or created
    NotParameterFile, // fewer than four bytes, or not the signature
    IoError,          // reading or writing failed after the file was opened
    NotRegularFile,   // the path names a directory, FIFO, device or socket; left as it is
};

struct ParameterFileResult {
    ParameterFileStatus status = ParameterFileStatus::Ok;
    int error = 0;                     // errno for OpenFailed and IoError
    std::size_t rowsRead = 0;          // rows a successful load replaced (fewer than 105 for a short file)
    FileKind kind = FileKind::Regular; // what the path names, for NotRegularFile

    bool ok() const { return status == ParameterFileStatus::Ok; }
    // A short English description, e.g. "not a parameter file" or
    // "not a regular file (a FIFO)".
    std::string description() const;
};

// Applies a file's bytes to `values`: after a good signature the following
// bytes replace rows 0 upwards (a short file fills only the leading rows,
// bytes past the 109th are ignored). Without the signature nothing changes.
ParameterFileStatus decodeParameterFile(std::span<const std::uint8_t> bytes, ParameterValues& values);
std::array<std::uint8_t, kParameterFileSize> encodeParameterFile(const ParameterValues& values);

// Changes `values` only on success: an unopenable file, a wrong signature, a
// read error or anything but a regular file (refused without waiting on it)
// leaves them as they were.
ParameterFileResult loadParameterFile(const std::string& path, ParameterValues& values);

// Writes exactly 109 bytes. The previous file at `path` survives any failure;
// anything there but a regular file is refused.
ParameterFileResult saveParameterFile(const std::string& path, const ParameterValues& values,
                                      const FileWriteOps& ops = systemFileWriteOps());
