// Waiting for any of several auto-reset events (up to eight), optionally
// together with one more descriptor (a serial line), against a monotonic
// deadline. When several are signalled the lowest index wins and only that
// event is cleared.
//
// On Windows the descriptor form does not exist: a line is waited on with
// LineWait.h.
//
// A wait whose ppoll fails (other than by interruption) ends at once with
// kWaitFailed; it is not a time-out. afterFailedWait() is what a thread does
// then: a short pause without polling, so that a lasting failure cannot make
// it spin, and a direct look at its events.
#pragma once

#include "platform/AutoResetEvent.h"

#include <chrono>
#include <initializer_list>

using WaitClock = std::chrono::steady_clock;

inline constexpr int kWaitTimedOut = -1;
inline constexpr int kWaitFailed = -2;
inline constexpr int kWaitForever = -1; // as a timeout in milliseconds
inline constexpr auto kFailedWaitPause = std::chrono::milliseconds(1);

// Index of the event that ended the wait, kWaitTimedOut or kWaitFailed.
int waitForAny(std::initializer_list<AutoResetEvent*> events, int timeoutMs);
int waitForAnyUntil(std::initializer_list<AutoResetEvent*> events, WaitClock::time_point deadline);

inline WaitClock::time_point waitDeadlineAfter(int timeoutMs) {
    if (timeoutMs < 0)
        return WaitClock::time_point::max();
    return WaitClock::now() + std::chrono::milliseconds(timeoutMs);
}

#ifndef _WIN32
// As waitForAny, but also ends when `fd` reports input, hang-up or an error.
// Events take precedence over the descriptor.
struct EventOrFdWait {
    int event = kWaitTimedOut; // index of the event, kWaitTimedOut or kWaitFailed
    short fdEvents = 0;        // revents of the descriptor when no event ended the wait
    bool timedOut() const { return event == kWaitTimedOut && fdEvents == 0; }
    bool failed() const { return event == kWaitFailed; }
};
EventOrFdWait waitForAnyOrFdUntil(std::initializer_list<AutoResetEvent*> events, int fd,
                                  WaitClock::time_point deadline);
#endif

// Pauses kFailedWaitPause (sleeping, not polling), then clears and returns
// the lowest signalled event of `events`, or kWaitTimedOut when none is.
int afterFailedWait(std::initializer_list<AutoResetEvent*> events);

// Sleeps `ms` milliseconds (or until `deadline`) unless `stop` is set first;
// true when it was. A failing poll does not shorten the sleep: the rest is
// slept in short pauses that look at `stop` between them.
bool sleepUnlessSet(AutoResetEvent& stop, int ms);
bool sleepUnlessSetUntil(AutoResetEvent& stop, WaitClock::time_point deadline);
