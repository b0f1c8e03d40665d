// Waiting for any of several auto-reset events (up to eight), optionally
// together with one more descriptor (a serial line), against a monotonic
// deadline. When several are signalled the lowest index wins and only that
// event is cleared.
#pragma once

#include "platform/AutoResetEvent.h"

#include <chrono>
#include <initializer_list>

using WaitClock = std::chrono::steady_clock;

inline constexpr int kWaitTimedOut = -1;
inline constexpr int kWaitForever = -1; // as a timeout in milliseconds

// Index of the event that ended the wait, or kWaitTimedOut.
int waitForAny(std::initializer_list<AutoResetEvent*> events, int timeoutMs);
int waitForAnyUntil(std::initializer_list<AutoResetEvent*> events, WaitClock::time_point deadline);

// As waitForAny, but also ends when `fd` reports input, hang-up or an error.
// Events take precedence over the descriptor.
struct EventOrFdWait {
    int event = kWaitTimedOut; // index of the event, or kWaitTimedOut
    short fdEvents = 0;        // revents of the descriptor when no event ended the wait
    bool timedOut() const { return event == kWaitTimedOut && fdEvents == 0; }
};
EventOrFdWait waitForAnyOrFdUntil(std::initializer_list<AutoResetEvent*> events, int fd,
                                  WaitClock::time_point deadline);

// Sleeps `ms` milliseconds unless `stop` is set first; true when it was.
bool sleepUnlessSet(AutoResetEvent& stop, int ms);
