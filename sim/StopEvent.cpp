/*
 * Uses an eventfd counter as a latch: raising it adds one and nothing here reads it back, so the
 * descriptor stays readable and both the instant check and the timed sleep see it from then on.
 */
#include "sim/StopEvent.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

StopEvent::StopEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopEvent::~StopEvent() {
    if (fd_ >= 0)
        close(fd_);
}

void StopEvent::raise() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

bool StopEvent::raised() const {
    pollfd entry{fd_, POLLIN, 0};
    return poll(&entry, 1, 0) > 0;
}

struct timespec timeUntil(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    const auto left = duration_cast<nanoseconds>(deadline - steady_clock::now());
    if (left.count() <= 0)
        return {0, 0};
    // 1500000000 ns left becomes {1, 500000000}; ppoll needs the nanosecond part below one second.
    return {static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
}

bool StopEvent::sleepUntil(std::chrono::steady_clock::time_point deadline) const {
    for (;;) {
        pollfd entry{fd_, POLLIN, 0};
        // Worked out again on each pass, so a signal that interrupts ppoll does not lengthen the
        // sleep.
        const struct timespec timeout = timeUntil(deadline);
        const int result = ppoll(&entry, 1, &timeout, nullptr);
        if (result > 0)
            return false;
        if (result == 0)
            return true;
        if (errno != EINTR)
            return !raised();
    }
}
