#include "comm/PortReader.h"

#include "comm/ReplyProgress.h"
#include "platform/EventWait.h"
#include "platform/LineWait.h"

#include <algorithm>

namespace {
constexpr int kBitsPerCharacter = 11; // start, 8 data, 2 stop

WaitClock::duration characterTime(int baud) {
    if (baud <= 0)
        return {};
    return std::chrono::duration_cast<WaitClock::duration>(
        std::chrono::duration<double>(static_cast<double>(kBitsPerCharacter) / baud));
}
} // namespace

void PortReader::run() {
    PortSignals& events = context_.events;
    for (;;) {
        int woken = waitForAny({&events.stopReader, &events.readRequest}, kWaitForever);
        if (woken == kWaitFailed)
            woken = afterFailedWait({&events.stopReader, &events.readRequest});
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
    const WaitClock::duration byteTime = characterTime(context_.line.baud());
    transaction.replyLength = 0;
    auto silenceEnd = WaitClock::now() + std::chrono::milliseconds(kReplySilenceMs);
    for (;;) {
        EventOrLineWait woken = waitForAnyOrLineUntil({&stop}, context_.line, silenceEnd);
        if (woken.failed()) {
            // Look at the line without polling it, keeping the deadline.
            woken = {afterFailedWait({&stop}), true};
            if (woken.event != 0 && WaitClock::now() >= silenceEnd)
                return true;
        }
        if (woken.event == 0)
            return false;
        if (woken.timedOut())
            return true;
        if (woken.dataReady) {
            const long got = take(transaction);
            // A burst the line has already seen end in silence is a whole
            // reply unless it is only the beginning of one.
            if (got > 0 && woken.endedBySilence && replyProgress(transaction).stage != ReplyProgress::Stage::Partial)
                return true;
            if (got > 0 && !settle(transaction, byteTime, silenceEnd))
                return false;
            if (got >= 0)
                continue;
        }
        // Hang-up, error or end of file: nothing more will come in this window,
        // and bytes cut off by the line's loss are no reply (it counts as
        // missing, not as a bad one).
        context_.lineLost = true;
        transaction.replyLength = 0;
        return !sleepUnlessSetUntil(stop, silenceEnd);
    }
}

bool PortReader::settle(const ModbusTransaction& transaction, WaitClock::duration byteTime,
                        WaitClock::time_point& silenceEnd) {
    const ReplyProgress progress = replyProgress(transaction);
    const auto now = WaitClock::now();
    if (progress.stage != ReplyProgress::Stage::Partial) {
        silenceEnd = now + std::chrono::milliseconds(kReplySilenceMs);
        return true;
    }
    silenceEnd = now + std::chrono::milliseconds(kPartialReplySilenceMs);
    // The missing bytes need at least their wire time: the line is looked at
    // again only then, not once per byte.
    const auto hold = std::min(silenceEnd, now + progress.missingBytes * byteTime);
    return !sleepUnlessSetUntil(context_.events.stopReader, hold);
}

long PortReader::take(ModbusTransaction& transaction) {
    const int stored = transaction.replyLength;
    if (stored < kFrameCapacity) {
        const PlatformSerialLine::IoResult result =
            context_.line.read(transaction.reply + stored, static_cast<std::size_t>(kFrameCapacity - stored));
        if (result.bytes > 0)
            transaction.replyLength = stored + static_cast<int>(result.bytes);
        return result.bytes;
    }
    std::uint8_t overflow[256];
    return context_.line.read(overflow, sizeof overflow).bytes;
}
