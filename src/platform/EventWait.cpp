/*
 * Waits with ppoll on the events' descriptors and an optional extra one, and clears the event that
 * ended the wait. The public functions differ only in how the deadline and the descriptor are
 * given; waitImpl repeats pollOnce until an event is consumed, the descriptor reports something,
 * time runs out or ppoll fails. The deadline is absolute, so a repeated poll gets only the time
 * that remains.
 */
#include "platform/EventWait.h"

#include <cerrno>
#include <poll.h>

namespace {
constexpr std::size_t kMaxEvents = 8;

// Remaining time as a timespec for ppoll; null for "forever".
const timespec* remainingTime(WaitClock::time_point deadline, timespec& storage) {
    if (deadline == WaitClock::time_point::max())
        return nullptr;
    const auto left = deadline - WaitClock::now();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    // A deadline already past becomes a zero timeout, with which ppoll still looks once, so an
    // event set beforehand wins over the time-out. A negative timespec would make ppoll fail with
    // EINVAL.
    const long long clamped = nanos > 0 ? nanos : 0;
    // With 1.5 s left, 1'500'000'000 ns splits into tv_sec 1 and tv_nsec 500'000'000.
    storage.tv_sec = static_cast<time_t>(clamped / 1'000'000'000);
    storage.tv_nsec = static_cast<long>(clamped % 1'000'000'000);
    return &storage;
}

enum class PollResult { Ready, TimedOut, Failed };

// One poll over the events (and the optional descriptor in the last slot).
PollResult pollOnce(pollfd* fds, std::size_t count, WaitClock::time_point deadline) {
    for (;;) {
        timespec storage{};
        const int ready = ppoll(fds, count, remainingTime(deadline, storage), nullptr);
        if (ready > 0)
            return PollResult::Ready;
        if (ready == 0)
            return PollResult::TimedOut;
        if (errno != EINTR)
            return PollResult::Failed;
    }
}

EventOrFdWait waitImpl(std::initializer_list<AutoResetEvent*> events, int fd, WaitClock::time_point deadline) {
    pollfd fds[kMaxEvents + 1];
    std::size_t count = 0;
    for (AutoResetEvent* event : events) {
        // Keeps the array's last slot free for the descriptor; events past the eighth are not
        // waited on.
        if (count == kMaxEvents)
            break;
        fds[count++] = pollfd{event->fd(), POLLIN, 0};
    }
    const std::size_t eventCount = count;
    if (fd >= 0)
        fds[count++] = pollfd{fd, POLLIN, 0};

    for (;;) {
        switch (pollOnce(fds, count, deadline)) {
        case PollResult::Ready:
            break;
        case PollResult::TimedOut:
            return {};
        case PollResult::Failed:
            return {kWaitFailed, 0};
        }
        int index = 0;
        for (AutoResetEvent* event : events) {
            if (static_cast<std::size_t>(index) == eventCount)
                break;
            // POLLIN shows only that the event was set when polled. Another thread may have
            // cleared it since, so a successful tryConsume decides who gets it.
            if ((fds[index].revents & POLLIN) && event->tryConsume())
                return {index, 0};
            ++index;
        }
        // Tested for any bit, because ppoll reports POLLHUP and POLLERR even though only POLLIN
        // was requested.
        if (fd >= 0 && fds[eventCount].revents != 0)
            return {kWaitTimedOut, fds[eventCount].revents};
        // An event was reported but consumed elsewhere: wait on.
    }
}
} // namespace

int waitForAny(std::initializer_list<AutoResetEvent*> events, int timeoutMs) {
    return waitImpl(events, -1, waitDeadlineAfter(timeoutMs)).event;
}

int waitForAnyUntil(std::initializer_list<AutoResetEvent*> events, WaitClock::time_point deadline) {
    return waitImpl(events, -1, deadline).event;
}

EventOrFdWait waitForAnyOrFdUntil(std::initializer_list<AutoResetEvent*> events, int fd,
                                  WaitClock::time_point deadline) {
    return waitImpl(events, fd, deadline);
}
