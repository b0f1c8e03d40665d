#include "platform/EventWait.h"

#include <algorithm>
#include <thread>
#include <windows.h>

namespace {
constexpr std::size_t kMaxEvents = 8;

// Whole milliseconds to the deadline, rounded up so that a wait does not end
// before it; INFINITE for "forever".
DWORD timeoutTo(WaitClock::time_point deadline) {
    if (deadline == WaitClock::time_point::max())
        return INFINITE;
    const auto left = deadline - WaitClock::now();
    if (left <= WaitClock::duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<DWORD>(std::min<long long>(ms, INFINITE - 1));
}

int waitImpl(std::initializer_list<AutoResetEvent*> events, WaitClock::time_point deadline) {
    HANDLE handles[kMaxEvents];
    DWORD count = 0;
    for (AutoResetEvent* event : events) {
        if (count == kMaxEvents)
            break;
        handles[count++] = static_cast<HANDLE>(event->handle());
    }
    for (;;) {
        const DWORD timeout = timeoutTo(deadline);
        if (count == 0) {
            if (timeout == INFINITE)
                return kWaitFailed;
            Sleep(timeout);
            if (WaitClock::now() >= deadline)
                return kWaitTimedOut;
            continue;
        }
        // Of several signalled events the lowest index is reported, and
        // only that one is cleared.
        const DWORD result = WaitForMultipleObjects(count, handles, FALSE, timeout);
        if (result < WAIT_OBJECT_0 + count)
            return static_cast<int>(result - WAIT_OBJECT_0);
        if (result != WAIT_TIMEOUT)
            return kWaitFailed;
        // The system's timer may end a wait a little early.
        if (WaitClock::now() >= deadline)
            return kWaitTimedOut;
    }
}
} // namespace

int waitForAny(std::initializer_list<AutoResetEvent*> events, int timeoutMs) {
    return waitImpl(events, waitDeadlineAfter(timeoutMs));
}

int waitForAnyUntil(std::initializer_list<AutoResetEvent*> events, WaitClock::time_point deadline) {
    return waitImpl(events, deadline);
}
