// The growing store of one trace's 16-bit samples. Capacity starts at 256
// samples and doubles whenever it is full; a failed growth keeps every sample
// already stored.
//
// Beside the samples the buffer keeps their envelope: the lowest and highest
// sample of every block of kEnvelopeBlock samples, extended as samples are
// appended, so that the extremes of a long run (a pixel column of a day's
// recording) cost a few block look-ups instead of a scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Storage is obtained through this function, std::realloc by default, so that
// tests can make an allocation fail. It must behave as realloc does: on failure
// return null and leave the old block untouched; blocks are released with std::free.
using SampleReallocate = void* (*)(void* block, std::size_t bytes);
void setSampleReallocate(SampleReallocate reallocate); // nullptr restores std::realloc

inline constexpr std::int32_t kFirstSampleCapacity = 256;
// The largest capacity that doubling can reach within int32.
inline constexpr std::int32_t kMaxSampleCapacity = std::int32_t{1} << 30;
// Samples per envelope block; every capacity is a multiple of it.
inline constexpr std::int32_t kEnvelopeBlock = 64;

struct SampleExtent {
    std::int16_t low;
    std::int16_t high;
};

class OscillogramBuffer {
public:
    OscillogramBuffer() = default;
    ~OscillogramBuffer();
    OscillogramBuffer(const OscillogramBuffer& other); // throws std::bad_alloc when out of memory
    OscillogramBuffer& operator=(const OscillogramBuffer& other);
    OscillogramBuffer(OscillogramBuffer&& other) noexcept;
    OscillogramBuffer& operator=(OscillogramBuffer&& other) noexcept;

    void clear();
    // Appends one sample; false, storing nothing, when storage cannot be obtained.
    bool push(std::int16_t sample);
    // Appends in order as repeated pushes would, growing by the same rule;
    // when growth fails, what fitted stays stored and the result is false.
    bool append(std::span<const std::int16_t> samples);
    std::int32_t size() const { return count_; }
    // Sample `index`, or 0 at and beyond size().
    std::int16_t at(std::int32_t index) const {
        return index >= 0 && index < count_ ? samples_[index] : std::int16_t{0};
    }
    std::int32_t capacity() const { return capacity_; }
    const std::int16_t* data() const { return samples_; }
    // Lowest and highest of samples [begin, end); callers pass
    // 0 <= begin < end <= size().
    SampleExtent extent(std::int32_t begin, std::int32_t end) const;
    // Changes whenever the stored samples are replaced rather than appended
    // to (cleared, assigned, moved), so that a picture of them can tell.
    std::uint64_t generation() const { return generation_; }

private:
    bool grow();
    void swap(OscillogramBuffer& other) noexcept;

    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    std::int16_t* samples_ = nullptr;
    SampleExtent* blocks_ = nullptr; // capacity_ / kEnvelopeBlock entries
    std::uint64_t generation_ = nextGeneration();
    static std::uint64_t nextGeneration();
};
