#include "comm/PortWriter.h"

#include "platform/EventWait.h"

#include <algorithm>
#include <poll.h>

void PortWriter::run() {
    PortSignals& events = context_.events;
    for (;;) {
        const int woken = waitForAny({&events.stopWriter, &events.writeRequest}, kWaitForever);
        if (woken == 0)
            return;
        if (woken != 1)
            continue;
        const auto deadline = WaitClock::now() + std::chrono::milliseconds(kWriterHandOverMs);
        if (context_.open.load()) {
            if (const ModbusTransaction* transaction = context_.lists.current())
                send(*transaction, deadline);
        }
        if (waitForAnyUntil({&events.stopWriter}, deadline) == 0)
            return;
        events.writeRequest.reset();
        events.transferDone.set();
    }
}

// Hands the request to the line; what the line does not take at once is
// retried until the hand-over deadline. A line that has gone away is left.
void PortWriter::send(const ModbusTransaction& transaction, WaitClock::time_point deadline) {
    const std::size_t length = static_cast<std::size_t>(std::clamp(transaction.requestLength, 0, kFrameCapacity));
    std::size_t sent = 0;
    while (sent < length) {
        const PosixSerialLine::IoResult result = context_.line.write(transaction.request + sent, length - sent);
        if (result.bytes < 0)
            return;
        sent += static_cast<std::size_t>(result.bytes);
        if (sent == length)
            return;
        pollfd writable{context_.line.fd(), POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WaitClock::now());
        if (left.count() <= 0 || poll(&writable, 1, static_cast<int>(left.count())) <= 0 ||
            (writable.revents & (POLLERR | POLLHUP)))
            return;
    }
}
