/*
 * Stores samples in a growing array together with an envelope, the lowest and highest value of
 * each block of kEnvelopeBlock samples. push() and append() keep both in step, so extent() can
 * find the range of a long stretch without visiting every sample. Storage comes from a replaceable
 * realloc-like function and is released with std::free. A generation stamp changes when the
 * contents are swapped or cleared, but not when samples are added.
 */
#include "scope/OscillogramBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {
// Shared by all buffers. A replacement must return memory that std::free accepts.
SampleReallocate currentReallocate = &std::realloc;

std::size_t blockCount(std::int32_t samples) {
    // Rounds up, so a last block that is only partly filled counts too.
    return static_cast<std::size_t>((samples + kEnvelopeBlock - 1) / kEnvelopeBlock);
}

void widen(SampleExtent& extent, std::int16_t sample) {
    extent.low = std::min(extent.low, sample);
    extent.high = std::max(extent.high, sample);
}
} // namespace

std::uint64_t OscillogramBuffer::nextGeneration() {
    // One counter for the whole process, so no two calls return the same stamp, whichever buffer
    // or thread asks.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void setSampleReallocate(SampleReallocate reallocate) { currentReallocate = reallocate ? reallocate : &std::realloc; }

OscillogramBuffer::~OscillogramBuffer() {
    std::free(samples_);
    std::free(blocks_);
}

OscillogramBuffer::OscillogramBuffer(const OscillogramBuffer& other) {
    if (other.capacity_ == 0)
        return;
    const std::size_t bytes = static_cast<std::size_t>(other.capacity_) * sizeof(std::int16_t);
    const std::size_t blockBytes = static_cast<std::size_t>(other.capacity_ / kEnvelopeBlock) * sizeof(SampleExtent);
    samples_ = static_cast<std::int16_t*>(currentReallocate(nullptr, bytes));
    blocks_ = static_cast<SampleExtent*>(currentReallocate(nullptr, blockBytes));
    // The destructor does not run when a constructor throws, so whichever allocation succeeded is
    // freed here.
    if (!samples_ || !blocks_) {
        std::free(samples_);
        std::free(blocks_);
        throw std::bad_alloc();
    }
    std::memcpy(samples_, other.samples_, static_cast<std::size_t>(other.count_) * sizeof(std::int16_t));
    std::memcpy(blocks_, other.blocks_, blockCount(other.count_) * sizeof(SampleExtent));
    count_ = other.count_;
    capacity_ = other.capacity_;
}

OscillogramBuffer& OscillogramBuffer::operator=(const OscillogramBuffer& other) {
    if (this != &other) {
        // The copy is made first: if it throws, this buffer is unchanged. After the swap `copy`
        // holds the old storage and frees it.
        OscillogramBuffer copy(other);
        swap(copy);
    }
    return *this;
}

OscillogramBuffer::OscillogramBuffer(OscillogramBuffer&& other) noexcept { swap(other); }

OscillogramBuffer& OscillogramBuffer::operator=(OscillogramBuffer&& other) noexcept {
    if (this != &other) {
        clear();
        swap(other);
    }
    return *this;
}

void OscillogramBuffer::swap(OscillogramBuffer& other) noexcept {
    std::swap(count_, other.count_);
    std::swap(capacity_, other.capacity_);
    std::swap(samples_, other.samples_);
    std::swap(blocks_, other.blocks_);
    // Both sides get new stamps, so anything remembered under an old stamp matches neither buffer.
    generation_ = nextGeneration();
    other.generation_ = nextGeneration();
}

void OscillogramBuffer::clear() {
    std::free(samples_);
    std::free(blocks_);
    samples_ = nullptr;
    blocks_ = nullptr;
    count_ = 0;
    capacity_ = 0;
    generation_ = nextGeneration();
}

// Doubles the capacity. On false the stored samples and the count are untouched, and the buffer
// stays usable.
bool OscillogramBuffer::grow() {
    if (capacity_ >= kMaxSampleCapacity)
        return false;
    const std::int32_t wanted = capacity_ == 0 ? kFirstSampleCapacity : capacity_ * 2;
    // The envelope grows first: should the samples then fail to grow, a
    // larger envelope is harmless, while the reverse would leave samples
    // without their blocks.
    const std::size_t blockBytes = static_cast<std::size_t>(wanted / kEnvelopeBlock) * sizeof(SampleExtent);
    void* blocks = currentReallocate(blocks_, blockBytes);
    if (!blocks)
        return false;
    blocks_ = static_cast<SampleExtent*>(blocks);
    const std::size_t bytes = static_cast<std::size_t>(wanted) * sizeof(std::int16_t);
    void* block = currentReallocate(samples_, bytes);
    if (!block)
        return false; // the old block and its samples stay as they were
    samples_ = static_cast<std::int16_t*>(block);
    // Raised only once both arrays have grown; after a failure the next call asks for the same
    // size again.
    capacity_ = wanted;
    return true;
}

bool OscillogramBuffer::push(std::int16_t sample) {
    if (count_ >= capacity_ && !grow())
        return false;
    SampleExtent& block = blocks_[count_ / kEnvelopeBlock];
    // The first sample of a block sets both ends, because newly grown blocks hold no meaningful
    // values to widen.
    if (count_ % kEnvelopeBlock == 0)
        block = {sample, sample};
    else
        widen(block, sample);
    samples_[count_++] = sample;
    return true;
}

// Copies as much as fits, grows, and goes on. With 10 free places and 25 samples, 10 are stored
// before the first growth; if that fails the result is false, yet those 10 stay counted.
bool OscillogramBuffer::append(std::span<const std::int16_t> samples) {
    while (!samples.empty()) {
        if (count_ >= capacity_ && !grow())
            return false;
        const std::size_t take = std::min(samples.size(), static_cast<std::size_t>(capacity_ - count_));
        std::memcpy(samples_ + count_, samples.data(), take * sizeof(std::int16_t));
        for (std::size_t i = 0; i < take; ++i) {
            const std::int32_t index = count_ + static_cast<std::int32_t>(i);
            SampleExtent& block = blocks_[index / kEnvelopeBlock];
            if (index % kEnvelopeBlock == 0)
                block = {samples[i], samples[i]};
            else
                widen(block, samples[i]);
        }
        count_ += static_cast<std::int32_t>(take);
        samples = samples.subspan(take);
    }
    return true;
}

// Needs 0 <= begin < end <= size, since the sample at `begin` is read unconditionally. With blocks
// of 4, the range 3 to 14 reads sample 3, then blocks 1 and 2 for samples 4 to 11, then samples 12
// and 13.
SampleExtent OscillogramBuffer::extent(std::int32_t begin, std::int32_t end) const {
    SampleExtent result{samples_[begin], samples_[begin]};
    std::int32_t i = begin;
    // Up to the first block boundary, whole blocks, then the rest.
    for (; i < end && i % kEnvelopeBlock != 0; ++i)
        widen(result, samples_[i]);
    for (; i + kEnvelopeBlock <= end; i += kEnvelopeBlock) {
        const SampleExtent& block = blocks_[i / kEnvelopeBlock];
        result.low = std::min(result.low, block.low);
        result.high = std::max(result.high, block.high);
    }
    for (; i < end; ++i)
        widen(result, samples_[i]);
    return result;
}
