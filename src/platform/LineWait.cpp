/*
 * Translates poll results on the line's descriptor into the line's own terms, either together with
 * events or for writing alone.
 */
#include "platform/LineWait.h"

#include <chrono>
#include <poll.h>

EventOrLineWait waitForAnyOrLineUntil(std::initializer_list<AutoResetEvent*> events, PlatformSerialLine& line,
                                      WaitClock::time_point deadline) {
    const EventOrFdWait woken = waitForAnyOrFdUntil(events, line.fd(), deadline);
    EventOrLineWait result;
    result.event = woken.event;
    result.dataReady = (woken.fdEvents & POLLIN) != 0;
    // Waiting bytes win over a hang-up reported with them, so the caller can read the rest before
    // it treats the line as gone.
    result.lineGone = woken.fdEvents != 0 && !result.dataReady;
    return result;
}

LineWritable waitForLineWritable(PlatformSerialLine& line, WaitClock::time_point deadline) {
    pollfd writable{line.fd(), POLLOUT, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WaitClock::now());
    // The remaining time is cut to whole milliseconds: 0.9 ms left becomes 0 and ends as TimedOut
    // without polling.
    if (left.count() <= 0 || poll(&writable, 1, static_cast<int>(left.count())) <= 0)
        return LineWritable::TimedOut;
    if (writable.revents & (POLLERR | POLLHUP | POLLNVAL))
        return LineWritable::Gone;
    return LineWritable::Ready;
}
