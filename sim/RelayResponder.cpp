/*
 * Checks a request's length, then acts on it by function code. The reply starts as address and
 * function, data is appended, and finish() closes it with the CRC. The register handlers check for
 * muted parameters first, then the count where there is one, then the address range, and touch the
 * memory only after all of them pass, so a refused write changes nothing.
 */
#include "sim/RelayResponder.h"

#include "comm/ModbusCrc.h"

namespace {
constexpr int kMaxReadCount = 125;  // registers per read
constexpr int kMaxWriteCount = 123; // registers per write

int word(const RequestBytes& bytes, int at) { return (bytes[at] << 8) | bytes[at + 1]; }

void appendWord(RequestBytes& bytes, int value) {
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// Room for the two CRC bytes is made first, because appendModbusCrc() gets a bare pointer and
// cannot grow the vector.
RelayAnswer finish(RequestBytes reply, bool exception = false) {
    const auto length = static_cast<std::uint16_t>(reply.size());
    reply.resize(length + 2u);
    appendModbusCrc(reply.data(), length);
    return {std::move(reply), false, exception};
}

// `reply` must still be just address and function: function 0x03 becomes 0x83, the code follows,
// and the CRC makes five bytes.
RelayAnswer exceptionReply(RequestBytes reply, ModbusException code) {
    reply[1] |= 0x80;
    reply.push_back(static_cast<std::uint8_t>(code));
    return finish(std::move(reply), true);
}

RelayAnswer mutedAnswer() { return {{}, true, false}; }

bool inMemory(int first, int count) { return first >= 0 && first + count <= kRelayParameterCount; }
} // namespace

// First 10 with count 3 covers 10, 11 and 12; a count of 0 touches nothing.
bool RelayResponder::touchesMuted(int first, int count) const {
    for (int number : muted_)
        if (number >= first && number < first + count)
            return true;
    return false;
}

RelayAnswer RelayResponder::answer(const RequestBytes& request, std::uint8_t replyAddress, RelayMemory& memory,
                                   const RelaySnapshot& live) const {
    const int size = static_cast<int>(request.size());
    const int expected = RequestFramer::expectedLength(request.data(), size);
    // The handlers read fixed positions without checking again, so a wrong length has to stop
    // here. It gets no reply at all, not even an exception; where no positive length is expected,
    // only the minimum of 4 applies.
    if (size < 4 || (expected > 0 && size != expected))
        return {};
    RequestBytes reply{replyAddress, request[1]};
    switch (request[1]) {
    case 0x03:
        return readRegisters(request, std::move(reply), memory);
    case 0x06:
        return writeRegister(request, std::move(reply), memory);
    case 0x10:
        return writeRegisters(request, std::move(reply), memory);
    case 0x40:
        reply.insert(reply.end(), live.state.begin(), live.state.end());
        return finish(std::move(reply));
    case 0x42:
        for (std::int16_t value : live.analog)
            appendWord(reply, static_cast<std::uint16_t>(value));
        return finish(std::move(reply));
    default:
        return exceptionReply(std::move(reply), ModbusException::IllegalFunction);
    }
}

RelayAnswer RelayResponder::readRegisters(const RequestBytes& request, RequestBytes reply,
                                          const RelayMemory& memory) const {
    const int first = word(request, 2);
    const int count = word(request, 4);
    if (touchesMuted(first, count))
        return mutedAnswer();
    if (count < 1 || count > kMaxReadCount)
        return exceptionReply(std::move(reply), ModbusException::IllegalValue);
    // A count of 120 passes the limit above but fails here, since only 105 parameters exist; the
    // byte count below is therefore at most 210 and fits its byte.
    if (!inMemory(first, count))
        return exceptionReply(std::move(reply), ModbusException::IllegalAddress);
    reply.push_back(static_cast<std::uint8_t>(2 * count));
    for (int number = first; number < first + count; ++number)
        appendWord(reply, memory.parameter(number));
    return finish(std::move(reply));
}

RelayAnswer RelayResponder::writeRegister(const RequestBytes& request, RequestBytes reply, RelayMemory& memory) const {
    const int number = word(request, 2);
    if (touchesMuted(number, 1))
        return mutedAnswer();
    if (!inMemory(number, 1))
        return exceptionReply(std::move(reply), ModbusException::IllegalAddress);
    memory.setParameter(number, request[5]); // the parameter is the value's low byte
    reply.insert(reply.end(), request.begin() + 2, request.begin() + 6);
    return finish(std::move(reply));
}

RelayAnswer RelayResponder::writeRegisters(const RequestBytes& request, RequestBytes reply, RelayMemory& memory) const {
    const int first = word(request, 2);
    const int count = word(request, 4);
    if (touchesMuted(first, count))
        return mutedAnswer();
    // The byte count must agree with the register count: 2 registers need 4.
    if (count < 1 || count > kMaxWriteCount || request[6] != 2 * count)
        return exceptionReply(std::move(reply), ModbusException::IllegalValue);
    if (!inMemory(first, count))
        return exceptionReply(std::move(reply), ModbusException::IllegalAddress);
    // The values start at byte 7, high byte first, so two parameters come from bytes 8 and 10 and
    // the high bytes are ignored.
    for (int i = 0; i < count; ++i)
        memory.setParameter(first + i, request[8 + 2 * i]);
    reply.insert(reply.end(), request.begin() + 2, request.begin() + 6);
    return finish(std::move(reply));
}
