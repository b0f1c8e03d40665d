// The kernel lets a sleeping thread wake up to "timer slack" late so that
// wake-ups can be grouped. The serial workers wait 1, 4, 8 and 20 ms at a
// time; a late wake-up stretches every transaction and can make a 4 ms
// silence look longer than it was, so they lower their own slack. On Windows,
// which has no slack, the first call asks for a 1 ms timer (timeBeginPeriod).
#pragma once

inline constexpr unsigned long kWorkerTimerSlackNs = 20'000;

// Sets the calling thread's timer slack; false when the kernel refused.
bool setThreadTimerSlack(unsigned long nanoseconds);
// The calling thread's current timer slack in nanoseconds, or 0 if unknown.
unsigned long threadTimerSlack();
