// The sleeps and the pause after a failed wait: built on the waits alone,
// the same on every system.
#include "platform/EventWait.h"

#include <algorithm>
#include <thread>

int afterFailedWait(std::initializer_list<AutoResetEvent*> events) {
    std::this_thread::sleep_for(kFailedWaitPause);
    int index = 0;
    for (AutoResetEvent* event : events) {
        // Reads the event directly, without ppoll, so a set event is noticed even while polling
        // keeps failing. Returning at the first hit leaves later events signalled for the next
        // call.
        if (event->tryConsume())
            return index;
        ++index;
    }
    return kWaitTimedOut;
}

bool sleepUnlessSet(AutoResetEvent& stop, int ms) { return sleepUnlessSetUntil(stop, waitDeadlineAfter(ms)); }

bool sleepUnlessSetUntil(AutoResetEvent& stop, WaitClock::time_point deadline) {
    for (;;) {
        const int woken = waitForAnyUntil({&stop}, deadline);
        // With one event in the list, 0 means that stop was set and cleared; kWaitTimedOut means
        // that the deadline passed.
        if (woken != kWaitFailed)
            return woken == 0;
        if (stop.tryConsume())
            return true;
        const auto now = WaitClock::now();
        if (now >= deadline)
            return false;
        // Cut to the time left, so that the last pause does not overrun the deadline.
        std::this_thread::sleep_for(std::min<WaitClock::duration>(kFailedWaitPause, deadline - now));
        if (stop.tryConsume())
            return true;
    }
}
