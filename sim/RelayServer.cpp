/*
 * Serves a device on one thread that waits in ppoll for line bytes, a TCP client or the stop
 * event. Bytes go through the framer, a complete request goes to the device, and its reply is
 * delayed, then sent whole, split or paced byte by byte; no further bytes are read until that is
 * done. A line without TCP that fails ends the thread, while a TCP client that leaves is dropped
 * and the next one awaited.
 */
#include "sim/RelayServer.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kBitsPerCharacter = 11; // start, 8 data, 2 stop
constexpr auto kMinimumSilence = std::chrono::milliseconds(2);
constexpr int kWriteStallMs = 1000;           // a reader that takes nothing for this long loses the reply
constexpr unsigned long kTimerSlackNs = 1000; // byte pacing at 115200 baud needs waits of 95 us
} // namespace

// The thread starts during initialisation, so every member that run() uses must be declared before
// thread_.
RelayServer::RelayServer(RelayDevice& device, const SimOptions& options, SerialLine line, ReplyObserver observer)
    : device_(device), options_(options), line_(std::move(line)), observer_(std::move(observer)),
      thread_([this] { run(); }) {}

RelayServer::~RelayServer() { stop(); }

// Joins the serving thread, so it must not be called from there, which includes the observer. A
// second call finds nothing to join.
void RelayServer::stop() {
    stop_.raise();
    if (thread_.joinable())
        thread_.join();
    running_ = false;
}

RelayServer::Clock::duration RelayServer::characterTime() const {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(kBitsPerCharacter) / std::max(options_.baud, 1)));
}

// Three and a half characters: about 4 ms at 9600 baud, while 115200 would give 0.33 ms and is
// raised to 2 ms.
RelayServer::Clock::duration RelayServer::silenceTime() const {
    return std::max<Clock::duration>(characterTime() * 7 / 2, kMinimumSilence);
}

void RelayServer::run() {
    // Timer slack belongs to the calling thread, so it is set here and not in the constructor.
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
    RequestFramer framer;
    for (;;) {
        // A descriptor of -1 (no TCP client yet, or no listener) is not polled.
        pollfd entries[3] = {{line_.fd(), POLLIN, 0}, {stop_.fd(), POLLIN, 0}, {line_.listenerFd(), POLLIN, 0}};
        const struct timespec silence = timeUntil(Clock::now() + silenceTime());
        // The timeout applies only while part of a request is held, and it starts afresh after
        // each wake-up.
        const int result = ppoll(entries, 3, framer.pending() ? &silence : nullptr, nullptr);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0 || entries[1].revents != 0)
            break;
        if (entries[2].revents != 0) {
            // A new client starts with an empty framer, so bytes left by the last one are not
            // joined to its first request.
            if (line_.acceptClient())
                framer = RequestFramer{};
            continue;
        }
        if (result == 0) {
            if (auto request = framer.silence())
                serve(*request);
            noteIncomplete(framer);
            continue;
        }
        if (!readLine(framer)) {
            if (!line_.isTcp())
                break;
            line_.dropClient(); // the client went away; wait for the next
            framer = RequestFramer{};
        }
    }
    running_ = false;
}

// False when the line is gone.
bool RelayServer::readLine(RequestFramer& framer) {
    std::uint8_t buffer[512];
    const ssize_t count = read(line_.fd(), buffer, sizeof buffer);
    if (count < 0)
        return errno == EAGAIN || errno == EINTR;
    if (count == 0)
        return false;
    for (ssize_t i = 0; i < count; ++i) {
        if (auto request = framer.push(buffer[i]))
            serve(*request);
    }
    noteIncomplete(framer);
    return true;
}

void RelayServer::noteIncomplete(const RequestFramer& framer) {
    if (framer.incomplete() != incompleteSeen_) {
        device_.noteIncomplete(framer.incomplete() - incompleteSeen_);
        incompleteSeen_ = framer.incomplete();
    }
}

void RelayServer::serve(const RequestBytes& request) {
    if (options_.matchBaud && !line_.runsAt(options_.baud))
        return; // at another speed the relay would have received garbage
    const Clock::time_point received = Clock::now();
    const RequestBytes reply = device_.handle(request);
    if (reply.empty())
        return;
    // Counted from before the device did its work. An 8-byte request at 9600 baud with a delay of
    // 5 ms and wire time is answered after about 14.2 ms.
    Clock::time_point start = received + std::chrono::milliseconds(options_.replyDelayMs);
    if (options_.wireTime)
        start += characterTime() * static_cast<int>(request.size());
    if (!stop_.sleepUntil(start))
        return;
    sendReply(reply);
}

// Counts the replies sent over TCP; true for the one to be cut off.
bool RelayServer::dropsThisReply() {
    // With tcpDropAfter 3 the third reply is cut, and only that one, as the count goes on rising.
    // Without a client nothing is counted.
    return line_.isTcp() && line_.fd() >= 0 && ++tcpReplies_ == options_.tcpDropAfter;
}

bool RelayServer::sendReply(const RequestBytes& reply) {
    if (dropsThisReply()) {
        writeAll(reply.data(), reply.size() / 2);
        line_.dropClient();
        return false;
    }
    ReplyTimer timer;
    if (options_.wireTime) {
        if (!sendPaced(reply, Clock::now(), timer))
            return false;
    } else {
        const std::size_t half = options_.splitMs > 0 ? reply.size() / 2 : reply.size();
        if (!writeTimed(reply.data(), half, timer))
            return false;
        if (half < reply.size()) {
            if (!stop_.sleepUntil(Clock::now() + std::chrono::milliseconds(options_.splitMs)) ||
                !writeTimed(reply.data() + half, reply.size() - half, timer))
                return false;
        }
    }
    if (observer_)
        observer_(timer.timing);
    return true;
}

// One byte per character time from `start`, the split pause after the first half.
bool RelayServer::sendPaced(const RequestBytes& reply, Clock::time_point start, ReplyTimer& timer) {
    const std::size_t half = reply.size() / 2;
    // Each due time is built on the last due time, not on the clock, so late wake-ups do not add
    // up.
    Clock::time_point due = start;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        if (i == half && options_.splitMs > 0)
            due += std::chrono::milliseconds(options_.splitMs);
        if (!stop_.sleepUntil(due) || !writeTimed(&reply[i], 1, timer))
            return false;
        due += characterTime();
    }
    return true;
}

bool RelayServer::writeTimed(const std::uint8_t* bytes, std::size_t count, ReplyTimer& timer) {
    const Clock::time_point start = Clock::now();
    if (!writeAll(bytes, count))
        return false;
    const Clock::time_point end = Clock::now();
    // A pause runs from the start of the previous write to the end of this one, so it includes the
    // time both writes took.
    if (!timer.started)
        timer.timing.firstByteWritten = end;
    else
        timer.timing.longestPause = std::max(timer.timing.longestPause, end - timer.previousStart);
    timer.started = true;
    timer.previousStart = start;
    return true;
}

bool RelayServer::writeAll(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // by default end the process.
        const ssize_t written =
            line_.isTcp() ? send(line_.fd(), bytes, count, MSG_NOSIGNAL) : write(line_.fd(), bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            return false;
        // Waits for room when the line takes no more; the stall limit applies to each wait and not
        // to the whole reply.
        pollfd entries[2] = {{line_.fd(), POLLOUT, 0}, {stop_.fd(), POLLIN, 0}};
        if (poll(entries, 2, kWriteStallMs) <= 0 || entries[1].revents != 0)
            return false;
    }
    return true;
}
