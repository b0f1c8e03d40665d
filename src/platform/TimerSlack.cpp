/*
 * Sets and reads the calling thread's timer slack through prctl; a failed reading becomes 0.
 */
#include "platform/TimerSlack.h"

#include <sys/prctl.h>

bool setThreadTimerSlack(unsigned long nanoseconds) { return prctl(PR_SET_TIMERSLACK, nanoseconds, 0, 0, 0) == 0; }

unsigned long threadTimerSlack() {
    const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    return slack > 0 ? static_cast<unsigned long>(slack) : 0;
}
