/*
 * Turns the four traces into the bytes of an oscillogram file and back. Decoding checks the
 * signature, then takes each trace's header and samples from an OscillogramSource into a fresh
 * set, which replaces the caller's only after the fourth trace has been read. Encoding appends
 * signature, headers and samples to one vector. Both directions use the same table of offsets, and
 * integers are assembled byte by byte, which keeps the result independent of the host's byte
 * order.
 */
#include "scope/OscillogramCodec.h"

#include "scope/Windows1251.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using Block = std::array<std::uint8_t, kTraceBlockHeaderSize>;

// Byte offsets inside a trace block.
enum : std::size_t {
    kEnabledAt = 0,
    kActiveAt = 4,
    // Low byte of the source number, written beside the full value at kSourceAt; decoding reads
    // only the full one.
    kSourceByteAt = 7,
    kSourceAt = 8,
    kOffsetAt = 12,
    kFullScaleAt = 16,
    kColourAt = 20,
    kStartTimeAt = 24,
    kDecimalsAt = 32,
    kUnitsAt = 36,
    kCountAt = 40,
};
constexpr std::size_t kUnitsSize = 4;
constexpr std::size_t kSampleChunk = 16384;
constexpr std::uint8_t kBlank = 0x20;

// Starts from the last byte, so that each shift makes room for the next lower one: 10 27 gives
// 0x27, then 0x2710 = 10000.
std::uint64_t readLittle(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

// Bits beyond `size` bytes are dropped; a negative number cast to unsigned keeps its two's
// complement, so -2 in two bytes becomes FE FF.
void writeLittle(std::uint8_t* bytes, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i, value >>= 8)
        bytes[i] = static_cast<std::uint8_t>(value);
}

std::uint32_t u32At(const Block& block, std::size_t at) {
    return static_cast<std::uint32_t>(readLittle(block.data() + at, 4));
}
std::int32_t i32At(const Block& block, std::size_t at) { return static_cast<std::int32_t>(u32At(block, at)); }

// Reads from memory owned by the caller, which must outlive the source; the span shrinks from the
// front as bytes are taken, so its size is what remains.
class MemorySource final : public OscillogramSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool read(void* data, std::size_t size) override {
        if (size > bytes_.size())
            return false;
        std::memcpy(data, bytes_.data(), size);
        bytes_ = bytes_.subspan(size);
        return true;
    }
    std::uint64_t remaining() const override { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
};

void applyBlock(const Block& block, ScopeTrace& trace) {
    trace.enabled = u32At(block, kEnabledAt) != 0;
    trace.active = block[kActiveAt] != 0;
    trace.source = i32At(block, kSourceAt);
    // Comes back unsigned from a saved file, since appendBlock writes only the low 16 bits: -5 is
    // read as 65531.
    trace.offset = i32At(block, kOffsetAt);
    trace.fullScale = i32At(block, kFullScaleAt);
    trace.colour = u32At(block, kColourAt);
    trace.startTime = static_cast<std::int64_t>(readLittle(block.data() + kStartTimeAt, 8));
    trace.decimals = i32At(block, kDecimalsAt);
    trace.units = decodeUnitsField(std::span<const std::uint8_t, kUnitsSize>(block.data() + kUnitsAt, kUnitsSize));
    trace.scaleKnown = true; // the file's scale is taken as given
}

// Reads `count` samples in chunks; only an enabled trace keeps them.
OscillogramFileStatus readSamples(OscillogramSource& source, std::int32_t count, ScopeTrace& trace) {
    // Two fixed buffers of 32 KiB bound the memory whatever the count: 40000 samples arrive as
    // 16384, 16384 and 7232.
    std::array<std::uint8_t, kSampleChunk * 2> bytes;
    std::array<std::int16_t, kSampleChunk> samples;
    for (std::size_t left = static_cast<std::size_t>(count); left > 0;) {
        const std::size_t take = std::min(left, kSampleChunk);
        if (!source.read(bytes.data(), take * 2))
            return OscillogramFileStatus::IoError;
        for (std::size_t i = 0; i < take; ++i)
            samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        trace.append(std::span(samples.data(), take)); // a failed growth drops the rest, as push would
        left -= take;
    }
    return OscillogramFileStatus::Ok;
}

OscillogramFileStatus readTrace(OscillogramSource& source, ScopeTrace& trace, std::int32_t& count) {
    Block block;
    // Too few bytes left means a damaged file; a read that fails although enough were announced is
    // an input/output error.
    if (source.remaining() < block.size())
        return OscillogramFileStatus::Malformed;
    if (!source.read(block.data(), block.size()))
        return OscillogramFileStatus::IoError;
    count = i32At(block, kCountAt);
    // Tested before any sample is read, with the byte length in 64 bits: a count of 2^30 means
    // 2^31 bytes, beyond int32.
    if (count < 0 || static_cast<std::uint64_t>(count) * 2 > source.remaining())
        return OscillogramFileStatus::Malformed;
    // The header goes in first because the enabled flag decides whether the samples are kept.
    applyBlock(block, trace);
    return readSamples(source, count, trace);
}

void appendBlock(std::vector<std::uint8_t>& out, const ScopeTrace& trace) {
    // Zeroed so that bytes 5 and 6, which belong to no field, have a fixed value.
    Block block{};
    writeLittle(block.data() + kEnabledAt, trace.enabled ? 1 : 0, 4);
    block[kActiveAt] = trace.active ? 1 : 0;
    block[kSourceByteAt] = static_cast<std::uint8_t>(trace.source);
    writeLittle(block.data() + kSourceAt, static_cast<std::uint32_t>(trace.source), 4);
    writeLittle(block.data() + kOffsetAt, static_cast<std::uint32_t>(trace.offset) & 0xFFFFu, 4);
    writeLittle(block.data() + kFullScaleAt, static_cast<std::uint32_t>(trace.fullScale), 4);
    writeLittle(block.data() + kColourAt, trace.colour, 4);
    writeLittle(block.data() + kStartTimeAt, static_cast<std::uint64_t>(trace.startTime), 8);
    writeLittle(block.data() + kDecimalsAt, static_cast<std::uint32_t>(trace.decimals), 4);
    const auto units = encodeUnitsField(trace.units);
    std::copy(units.begin(), units.end(), block.begin() + kUnitsAt);
    const std::int32_t count = trace.buffer.size();
    writeLittle(block.data() + kCountAt, static_cast<std::uint32_t>(count), 4);
    out.insert(out.end(), block.begin(), block.end());
    const std::size_t start = out.size();
    out.resize(start + 2 * static_cast<std::size_t>(count));
    // Taken after the resize, which may move the vector's storage.
    std::uint8_t* bytes = out.data() + start;
    for (std::int32_t i = 0; i < count; ++i, bytes += 2)
        writeLittle(bytes, static_cast<std::uint16_t>(trace.buffer.at(i)), 2);
}

} // namespace

std::array<std::uint8_t, 4> encodeUnitsField(const std::string& units) {
    std::array<std::uint8_t, kUnitsSize> field;
    field.fill(kBlank);
    // Converted before cutting, since Windows-1251 has one byte per character: "мм" becomes EC EC
    // 20 20, though its UTF-8 form already fills four bytes.
    const std::string bytes = utf8ToWindows1251(units);
    for (std::size_t i = 0; i < kUnitsSize && i < bytes.size(); ++i)
        field[i] = static_cast<std::uint8_t>(bytes[i]);
    return field;
}

std::string decodeUnitsField(std::span<const std::uint8_t, 4> field) {
    // Only trailing blanks count as padding, and the first character always stays.
    std::size_t length = kUnitsSize;
    while (length > 1 && field[length - 1] == kBlank)
        --length;
    // Searched only within the trimmed length: 56 00 20 20 is first cut to 56 00, then ends at the
    // NUL and gives "V".
    const auto end = std::find(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(length), 0);
    return windows1251ToUtf8(std::string(field.begin(), end));
}

OscillogramFileStatus decodeOscillogram(OscillogramSource& source, ScopeTraces& traces, OscillogramFileCounts* counts) {
    std::array<std::uint8_t, 4> signature{};
    if (source.remaining() < signature.size() || !source.read(signature.data(), signature.size()) ||
        signature != kOscillogramSignature)
        return OscillogramFileStatus::NotOscillogramFile;
    ScopeTraces fresh;
    OscillogramFileCounts found{};
    // Stops at the first bad trace, before `traces` or `counts` has been touched.
    for (std::size_t k = 0; k < fresh.size(); ++k)
        if (const auto status = readTrace(source, fresh[k], found[k]); status != OscillogramFileStatus::Ok)
            return status;
    traces = std::move(fresh);
    if (counts)
        *counts = found;
    return OscillogramFileStatus::Ok;
}

OscillogramFileStatus decodeOscillogram(std::span<const std::uint8_t> bytes, ScopeTraces& traces,
                                        OscillogramFileCounts* counts) {
    MemorySource source(bytes);
    return decodeOscillogram(source, traces, counts);
}

std::vector<std::uint8_t> encodeOscillogram(const ScopeTraces& traces) {
    std::size_t size = kOscillogramSignature.size();
    for (const ScopeTrace& trace : traces)
        size += kTraceBlockHeaderSize + 2 * static_cast<std::size_t>(trace.buffer.size());
    std::vector<std::uint8_t> out(kOscillogramSignature.begin(), kOscillogramSignature.end());
    // The exact final size, so the blocks are appended without reallocating: 180 bytes when empty,
    // 2180 with 1000 samples in one trace.
    out.reserve(size);
    for (const ScopeTrace& trace : traces)
        appendBlock(out, trace);
    return out;
}
