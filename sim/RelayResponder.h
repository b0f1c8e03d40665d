// Builds the relay's reply to one request whose CRC and address have been
// checked: the four exchanges of the configurator, the standard holding
// register functions, and exception replies for the rest.
#pragma once

#include "sim/RelayMemory.h"
#include "sim/RequestFramer.h"

#include <cstdint>
#include <set>

enum class ModbusException : std::uint8_t {
    IllegalFunction = 0x01,
    IllegalAddress = 0x02,
    IllegalValue = 0x03,
};

struct RelayAnswer {
    RequestBytes reply;     // with CRC; empty when nothing is to be sent
    bool muted = false;     // the request touches a muted parameter
    bool exception = false; // the reply is an exception reply
};

struct RelaySnapshot {
    StateBytes state;
    AnalogWords analog;
};

class RelayResponder {
public:
    explicit RelayResponder(const std::set<int>& mutedParameters) : muted_(mutedParameters) {}

    // Executes the request on `memory` and returns the reply. A muted request
    // changes nothing. `replyAddress` goes into byte 0 of the reply.
    RelayAnswer answer(const RequestBytes& request, std::uint8_t replyAddress, RelayMemory& memory,
                       const RelaySnapshot& live) const;

private:
    bool touchesMuted(int first, int count) const;
    RelayAnswer readRegisters(const RequestBytes& request, RequestBytes reply, const RelayMemory& memory) const;
    RelayAnswer writeRegister(const RequestBytes& request, RequestBytes reply, RelayMemory& memory) const;
    RelayAnswer writeRegisters(const RequestBytes& request, RequestBytes reply, RelayMemory& memory) const;

    const std::set<int>& muted_;
};
