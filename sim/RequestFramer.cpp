/*
 * Works out the expected length afresh after each byte, so a request is handed over on the very
 * byte that completes it; only a function code with no known length waits for silence() to end it.
 */
#include "sim/RequestFramer.h"

int RequestFramer::expectedLength(const std::uint8_t* bytes, int count) {
    if (count < 2)
        return 0;
    switch (bytes[1]) {
    case 0x03: // read holding registers
    case 0x06: // write single register
        return 8;
    case 0x40: // read state bytes
    case 0x42: // read analog words
        return 4;
    case 0x10: // write multiple registers: header, byte count, data, CRC
        // The byte count is the seventh byte; a count of 4 gives 9 + 4 = 13 bytes in all.
        return count < 7 ? 0 : 9 + bytes[6];
    default:
        return -1;
    }
}

std::optional<RequestBytes> RequestFramer::push(std::uint8_t byte) {
    if (discarding_)
        return std::nullopt;
    buffer_.push_back(byte);
    const int count = static_cast<int>(buffer_.size());
    const int length = expectedLength(buffer_.data(), count);
    // A byte count of 248 implies 257 bytes, so such a request is refused at its seventh byte
    // instead of filling the buffer first.
    if (length > kCapacity || (length <= 0 && count >= kCapacity)) {
        buffer_.clear();
        discarding_ = true;
        ++incomplete_;
        return std::nullopt;
    }
    if (length > 0 && count == length) {
        RequestBytes request;
        request.swap(buffer_);
        return request;
    }
    return std::nullopt;
}

std::optional<RequestBytes> RequestFramer::silence() {
    discarding_ = false;
    if (buffer_.empty())
        return std::nullopt;
    const int length = expectedLength(buffer_.data(), static_cast<int>(buffer_.size()));
    RequestBytes request;
    request.swap(buffer_);
    if (length == -1)
        return request;
    ++incomplete_;
    return std::nullopt;
}
