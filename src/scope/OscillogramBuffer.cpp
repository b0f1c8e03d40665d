#include "scope/OscillogramBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {
SampleReallocate currentReallocate = &std::realloc;
}

void setSampleReallocate(SampleReallocate reallocate) {
    currentReallocate = reallocate ? reallocate : &std::realloc;
}

OscillogramBuffer::~OscillogramBuffer() { std::free(samples_); }

OscillogramBuffer::OscillogramBuffer(const OscillogramBuffer& other) {
    if (other.capacity_ == 0)
        return;
    const std::size_t bytes = static_cast<std::size_t>(other.capacity_) * sizeof(std::int16_t);
    samples_ = static_cast<std::int16_t*>(currentReallocate(nullptr, bytes));
    if (!samples_)
        throw std::bad_alloc();
    std::memcpy(samples_, other.samples_, static_cast<std::size_t>(other.count_) * sizeof(std::int16_t));
    count_ = other.count_;
    capacity_ = other.capacity_;
}

OscillogramBuffer& OscillogramBuffer::operator=(const OscillogramBuffer& other) {
    if (this != &other) {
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
}

void OscillogramBuffer::clear() {
    std::free(samples_);
    samples_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

bool OscillogramBuffer::grow() {
    if (capacity_ >= kMaxSampleCapacity)
        return false;
    const std::int32_t wanted = capacity_ == 0 ? kFirstSampleCapacity : capacity_ * 2;
    const std::size_t bytes = static_cast<std::size_t>(wanted) * sizeof(std::int16_t);
    void* block = currentReallocate(samples_, bytes);
    if (!block)
        return false; // the old block and its samples stay as they were
    samples_ = static_cast<std::int16_t*>(block);
    capacity_ = wanted;
    return true;
}

bool OscillogramBuffer::push(std::int16_t sample) {
    if (count_ >= capacity_ && !grow())
        return false;
    samples_[count_++] = sample;
    return true;
}

bool OscillogramBuffer::append(std::span<const std::int16_t> samples) {
    while (!samples.empty()) {
        if (count_ >= capacity_ && !grow())
            return false;
        const std::size_t take = std::min(samples.size(), static_cast<std::size_t>(capacity_ - count_));
        std::memcpy(samples_ + count_, samples.data(), take * sizeof(std::int16_t));
        count_ += static_cast<std::int32_t>(take);
        samples = samples.subspan(take);
    }
    return true;
}
