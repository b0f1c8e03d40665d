#include "platform/TimerSlack.h"

#include <mutex>
#include <windows.h>

#include <timeapi.h>

// Windows has no timer slack; what stretches the 1-20 ms waits there is the
// system timer's resolution (15.6 ms by default), so the first worker asks
// for 1 ms for the rest of the process.
bool setThreadTimerSlack(unsigned long) {
    static std::once_flag once;
    static bool granted = false;
    std::call_once(once, [] { granted = timeBeginPeriod(1) == TIMERR_NOERROR; });
    return granted;
}

unsigned long threadTimerSlack() { return 0; }
