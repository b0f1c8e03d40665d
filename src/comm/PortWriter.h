// The writer thread: on writeRequest it drops the input waiting on the line,
// hands the current request to the line and reports back as soon as the line
// has taken it, or 4 ms after the request, whether or not the line took the
// bytes (a failed write shows up as a missing or bad reply; a line that has
// gone away is reported in lineLost). The scheduler takes the report when
// the 4 ms hand-over and the reply delay have passed, so neither thread
// wakes just to mark the end of the hand-over.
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
