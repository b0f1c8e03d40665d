// The reader thread: on readRequest it collects the current transaction's
// reply. Bytes already waiting are taken at once. A reply ends after 4 ms
// without a byte; while the bytes so far are only the beginning of a
// well-formed reply (see ReplyProgress.h), after 40 ms without one, so that a
// reply interrupted by a pause arrives whole. If no byte comes within 4 ms of
// the start, there is no reply. Nothing is stored past the reply buffer: a
// longer burst is read and dropped so that its end can be found.
//
// The reader does not wake once per byte: after taking the beginning of a
// well-formed reply it sleeps for the wire time of the bytes still missing.
//
// A line that has gone away (hang-up, error, end of file) is reported in
// lineLost and counts as silence for the rest of the window, so a vanished
// line never makes the reader spin.
#pragma once

#include "comm/PortContext.h"
#include "platform/EventWait.h"

class PortReader {
public:
    explicit PortReader(PortContext& context) : context_(context) {}
    void run();

private:
    // False when stopReader ended the collection.
    bool collect(ModbusTransaction& transaction);
    // After bytes were taken: moves the end of silence and, for the beginning
    // of a well-formed reply, sleeps while the rest is on the wire. False
    // when stopReader ended the sleep.
    bool settle(const ModbusTransaction& transaction, WaitClock::duration byteTime, WaitClock::time_point& silenceEnd);
    // Bytes read from the line (stored or dropped), 0 when none were waiting,
    // -1 when the line has gone away.
    long take(ModbusTransaction& transaction);

    PortContext& context_;
};
