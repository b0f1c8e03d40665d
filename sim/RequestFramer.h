// Splits the bytes arriving on the line into requests. A request ends when it
// reaches the length its function code implies, or, for functions of unknown
// length, at the line's silence. Whatever is pending when silence falls and
// is still short of its length is discarded. The buffer is bounded: a request
// that would not fit is dropped and the bytes up to the next silence with it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

using RequestBytes = std::vector<std::uint8_t>;

class RequestFramer {
public:
    static constexpr int kCapacity = 256; // the largest RTU frame

    // Length of the request that begins with `bytes`: 0 while more bytes are
    // needed to tell, -1 when only silence can end it.
    static int expectedLength(const std::uint8_t* bytes, int count);

    // Adds one byte; returns the request it completes, if any.
    std::optional<RequestBytes> push(std::uint8_t byte);
    // The line fell silent: returns a pending request of unknown length.
    std::optional<RequestBytes> silence();

    bool pending() const { return !buffer_.empty() || discarding_; }
    long incomplete() const { return incomplete_; } // requests discarded so far

private:
    RequestBytes buffer_;
    bool discarding_ = false;
    long incomplete_ = 0;
};
