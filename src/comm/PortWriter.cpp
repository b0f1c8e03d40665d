#include "comm/PortWriter.h"

#include "platform/EventWait.h"
#include "platform/LineWait.h"

#include <algorithm>

void PortWriter::run() {
    PortSignals& events = context_.events;
    for (;;) {
        int woken = waitForAny({&events.stopWriter, &events.writeRequest}, kWaitForever);
        if (woken == kWaitFailed)
            woken = afterFailedWait({&events.stopWriter, &events.writeRequest});
        if (woken == 0)
            return;
        if (woken != 1)
            continue;
        const auto deadline = WaitClock::now() + std::chrono::milliseconds(kWriterHandOverMs);
        if (context_.open.load()) {
            if (const ModbusTransaction* transaction = context_.lists.current())
                send(*transaction, deadline);
        }
        events.writeRequest.reset();
        events.transferDone.set();
    }
}

// Drops the input that waits (it answers no request of this transaction:
// a late reply to an earlier one must not become this one's), then hands the
// request to the line; what the line does not take at once is retried until
// the hand-over deadline. A line that has gone away is reported and left.
void PortWriter::send(const ModbusTransaction& transaction, WaitClock::time_point deadline) {
    context_.line.discardInput();
    const std::size_t length = static_cast<std::size_t>(std::clamp(transaction.requestLength, 0, kFrameCapacity));
    std::size_t sent = 0;
    while (sent < length) {
        const PlatformSerialLine::IoResult result = context_.line.write(transaction.request + sent, length - sent);
        if (result.bytes < 0) {
            context_.lineLost = true;
            return;
        }
        sent += static_cast<std::size_t>(result.bytes);
        if (sent == length)
            return;
        const LineWritable writable = waitForLineWritable(context_.line, deadline);
        if (writable == LineWritable::TimedOut)
            return;
        if (writable == LineWritable::Gone) {
            context_.lineLost = true;
            return;
        }
    }
}
