/*
 * Answers requests arriving on a serial line from a simulated relay, on a thread of its own. run()
 * collects bytes and lets the framer cut them into requests, by content or by silence; serve()
 * passes each to the device and sends the reply with the configured delay, pacing and split. The
 * stop event is shared: it wakes both the wait for data and the waits inside a reply, so stop()
 * can join the thread at either point.
 */
#include "sim/ComPortServer.h"

#include "platform/LineWait.h"

#include <algorithm>

namespace {
constexpr int kBitsPerCharacter = 11; // start, 8 data, 2 stop
constexpr auto kIdleWait = std::chrono::milliseconds(200);
} // namespace

// The thread starts inside the initialiser list, so the members run() uses must be declared ahead
// of thread_.
ComPortServer::ComPortServer(RelayDevice& device, const SimOptions& options, PlatformSerialLine& line)
    : device_(device), options_(options), line_(line), thread_([this] { run(); }) {}

ComPortServer::~ComPortServer() { stop(); }

void ComPortServer::stop() {
    stop_.set();
    if (thread_.joinable())
        thread_.join();
    running_ = false;
}

// At 9600 baud this is 11 / 9600 s, about 1.15 ms. The lower bound of 1 avoids dividing by zero.
WaitClock::duration ComPortServer::characterTime() const {
    return std::chrono::duration_cast<WaitClock::duration>(
        std::chrono::duration<double>(static_cast<double>(kBitsPerCharacter) / std::max(options_.baud, 1)));
}

void ComPortServer::run() {
    // A request's end is found at 3.5 character times of silence, at least 2 ms.
    const auto silence = std::max<WaitClock::duration>(characterTime() * 7 / 2, std::chrono::milliseconds(2));
    // Rounded up to whole milliseconds so the interval is never shorter than the silence: 4.01 ms
    // at 9600 baud becomes 5.
    line_.setReadInterval(static_cast<unsigned long>(std::chrono::ceil<std::chrono::milliseconds>(silence).count()));
    RequestFramer framer;
    long incompleteSeen = 0;
    for (;;) {
        const EventOrLineWait woken = waitForAnyOrLineUntil({&stop_}, line_, WaitClock::now() + kIdleWait);
        if (woken.event == 0 || woken.failed() || woken.lineGone)
            break;
        if (woken.dataReady) {
            std::uint8_t buffer[512];
            const auto got = line_.read(buffer, sizeof buffer);
            if (got.bytes < 0)
                break;
            for (long i = 0; i < got.bytes; ++i)
                if (auto request = framer.push(buffer[i]))
                    serve(*request);
        }
        // The line's read ends at its silence: what is still pending is
        // either a request of unknown length or the rest of a broken one.
        if (woken.timedOut() || woken.endedBySilence)
            if (auto request = framer.silence())
                serve(*request);
        // The framer keeps a running total, so only the increase is reported.
        if (framer.incomplete() != incompleteSeen) {
            device_.noteIncomplete(framer.incomplete() - incompleteSeen);
            incompleteSeen = framer.incomplete();
        }
    }
    running_ = false;
}

void ComPortServer::serve(const RequestBytes& request) {
    const WaitClock::time_point received = WaitClock::now();
    const RequestBytes reply = device_.handle(request);
    if (reply.empty())
        return;
    WaitClock::time_point due = received + std::chrono::milliseconds(options_.replyDelayMs);
    // Adds the time the request would have spent on the wire: 8 bytes at 9600 baud make about 9.2
    // ms.
    if (options_.wireTime)
        due += characterTime() * static_cast<int>(request.size());
    // A 7-byte reply splits into 3 and 4. Without a split, half equals the full size and the pause
    // is never reached.
    const std::size_t half = options_.splitMs > 0 ? reply.size() / 2 : reply.size();
    // With wire time one byte per character time, else each half at once.
    for (std::size_t sent = 0; sent < reply.size();) {
        if (sent == half && options_.splitMs > 0)
            due += std::chrono::milliseconds(options_.splitMs);
        if (sleepUnlessSetUntil(stop_, due)) {
            stop_.set(); // for run() to see
            return;
        }
        const std::size_t count = options_.wireTime ? 1 : (sent < half ? half : reply.size()) - sent;
        if (!send(reply.data() + sent, count))
            return;
        sent += count;
        // Pacing steps from the previous due time, so late wake-ups do not add up.
        due = options_.wireTime ? due + characterTime() : WaitClock::now();
    }
}

// A write may take only part of the bytes, so it repeats until all are gone. On failure serve()
// drops the rest of the reply.
bool ComPortServer::send(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const auto written = line_.write(bytes, count);
        if (written.bytes <= 0)
            return false;
        bytes += written.bytes;
        count -= static_cast<std::size_t>(written.bytes);
    }
    return true;
}
