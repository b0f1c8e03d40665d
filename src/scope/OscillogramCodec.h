// The oscillogram file's bytes: the signature 66 66 34 12, then four trace
// blocks of 44 + 2n bytes, trace 0 first, all integers little-endian.
#pragma once

#include "scope/ScopeState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr std::array<std::uint8_t, 4> kOscillogramSignature = {0x66, 0x66, 0x34, 0x12};
inline constexpr std::size_t kTraceBlockHeaderSize = 44;
inline constexpr std::size_t kEmptyOscillogramSize =
    kOscillogramSignature.size() + kScopeTraceCount * kTraceBlockHeaderSize; // 180

enum class OscillogramFileStatus {
    Ok,
    OpenFailed,         // the file could not be opened, or the temporary file created
    NotOscillogramFile, // fewer than four bytes, or not the signature
    Malformed,          // ends before what its counts announce, or a count is negative
    IoError,            // reading or writing failed after the file was opened
    NotRegularFile,     // the path names a directory, FIFO, device or socket; left as it is
};

// The sample counts as the file gives them; a disabled trace's samples are
// read and dropped, so its buffer stays empty whatever its count.
using OscillogramFileCounts = std::array<std::int32_t, kScopeTraceCount>;

// Bytes the decoder reads, with the number still available.
class OscillogramSource {
public:
    virtual ~OscillogramSource() = default;
    virtual bool read(void* data, std::size_t size) = 0; // all `size` bytes or false
    virtual std::uint64_t remaining() const = 0;
};

// Replaces `traces` only when the whole file is valid; on any failure they
// are left exactly as they were.
OscillogramFileStatus decodeOscillogram(OscillogramSource& source, ScopeTraces& traces,
                                        OscillogramFileCounts* counts = nullptr);
OscillogramFileStatus decodeOscillogram(std::span<const std::uint8_t> bytes, ScopeTraces& traces,
                                        OscillogramFileCounts* counts = nullptr);
std::vector<std::uint8_t> encodeOscillogram(const ScopeTraces& traces);

// The units field: the text in Windows-1251, cut to four characters and
// padded with blanks; read back without the trailing blanks but never shorter
// than one character ("    " gives " "), and ended by a NUL byte if it has one.
std::array<std::uint8_t, 4> encodeUnitsField(const std::string& units);
std::string decodeUnitsField(std::span<const std::uint8_t, 4> field);
