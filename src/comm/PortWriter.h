// The writer thread: on writeRequest it drops the input waiting on the line,
// hands the current request to the line and reports back as soon as the line
// has taken it, or 4 ms after the request, whether or not the line took the
// bytes (a failed write shows up as a missing or bad reply; a line that has
// gone away is reported in lineLost). The scheduler waits out the rest of
// the 4 ms hand-over itself, together with the reply delay, so that the
// writer does not wake once more per request.
#pragma once

#include "comm/PortContext.h"
#include "platform/EventWait.h"

class PortWriter {
public:
    explicit PortWriter(PortContext& context) : context_(context) {}
    void run();

private:
    void send(const ModbusTransaction& transaction, WaitClock::time_point deadline);

    PortContext& context_;
};
