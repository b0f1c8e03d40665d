// The writer thread: on writeRequest it starts sending the current request
// and reports it sent after 4 ms, whether or not the line took the bytes
// (a failed write shows up as a missing or bad reply).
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
