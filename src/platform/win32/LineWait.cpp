#include "platform/LineWait.h"

EventOrLineWait waitForAnyOrLineUntil(std::initializer_list<AutoResetEvent*> events, PlatformSerialLine& line,
                                      WaitClock::time_point deadline) {
    // Events first; then the line, whose read ends at the deadline at the
    // latest, so an event set meanwhile waits no longer than that.
    int event = waitForAny(events, 0);
    if (event != kWaitTimedOut)
        return {event};
    const Win32SerialLine::DataWait data = line.waitForData(deadline);
    event = waitForAny(events, 0);
    if (event != kWaitTimedOut)
        return {event};
    EventOrLineWait result;
    result.dataReady = data.ready;
    result.lineGone = data.gone;
    result.endedBySilence = data.endedBySilence;
    return result;
}

// Writes wait for the line themselves, up to their own time-out.
LineWritable waitForLineWritable(PlatformSerialLine&, WaitClock::time_point deadline) {
    return WaitClock::now() < deadline ? LineWritable::Ready : LineWritable::TimedOut;
}
