// Waiting for auto-reset events together with a serial line: ends when an
// event is set (the lowest index wins and only that one is cleared), when
// bytes wait on the line, when the line has gone away, or at the deadline.
#pragma once

#include "platform/EventWait.h"
#include "platform/PlatformSerialLine.h"

struct EventOrLineWait {
    int event = kWaitTimedOut; // index of the event, kWaitTimedOut or kWaitFailed
    bool dataReady = false;    // bytes wait to be read (a read may still find the line gone)
    bool lineGone = false;     // hang-up or error, and no bytes wait
    // The waiting bytes came as one burst that the line itself has already
    // seen end with the reply silence (a line with read interval time-outs).
    bool endedBySilence = false;
    bool timedOut() const { return event == kWaitTimedOut && !dataReady && !lineGone; }
    bool failed() const { return event == kWaitFailed; }
};

// Events take precedence over the line.
EventOrLineWait waitForAnyOrLineUntil(std::initializer_list<AutoResetEvent*> events, PlatformSerialLine& line,
                                      WaitClock::time_point deadline);

enum class LineWritable { Ready, TimedOut, Gone };
// Waits until the line takes more bytes, at most until `deadline`.
LineWritable waitForLineWritable(PlatformSerialLine& line, WaitClock::time_point deadline);
