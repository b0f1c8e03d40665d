#include "comm/PortReader.h"

#include "platform/EventWait.h"

#include <poll.h>

void PortReader::run() {
    PortSignals& events = context_.events;
    for (;;) {
        const int woken = waitForAny({&events.stopReader, &events.readRequest}, kWaitForever);
        if (woken == 0)
            return;
        if (woken != 1 || !context_.open.load())
            continue;
        ModbusTransaction* transaction = context_.lists.current();
        if (transaction && !collect(*transaction))
            return;
        events.readRequest.reset();
        events.transferDone.set();
    }
}

bool PortReader::collect(ModbusTransaction& transaction) {
    AutoResetEvent& stop = context_.events.stopReader;
    const int fd = context_.line.fd();
    transaction.replyLength = 0;
    auto silenceEnd = WaitClock::now() + std::chrono::milliseconds(kReplySilenceMs);
    for (;;) {
        const EventOrFdWait woken = waitForAnyOrFdUntil({&stop}, fd, silenceEnd);
        if (woken.event == 0)
            return false;
        if (woken.timedOut())
            return true;
        if (woken.fdEvents & POLLIN) {
            const long got = take(transaction);
            if (got > 0)
                silenceEnd = WaitClock::now() + std::chrono::milliseconds(kReplySilenceMs);
            if (got >= 0)
                continue;
        }
        // Hang-up, error or end of file: nothing more will come in this window.
        return waitForAnyUntil({&stop}, silenceEnd) != 0;
    }
}

long PortReader::take(ModbusTransaction& transaction) {
    const int stored = transaction.replyLength;
    if (stored < kFrameCapacity) {
        const PosixSerialLine::IoResult result = context_.line.read(transaction.reply + stored,
                                                               static_cast<std::size_t>(kFrameCapacity - stored));
        if (result.bytes > 0)
            transaction.replyLength = stored + static_cast<int>(result.bytes);
        return result.bytes;
    }
    std::uint8_t overflow[256];
    return context_.line.read(overflow, sizeof overflow).bytes;
}
