// Serves a line for a RelayDevice on a thread of its own: reads and frames
// the requests, and sends each reply with the line's timing (request wire
// time, reply delay, byte pacing, the split pause). On a TCP line it serves
// one client after another and can drop a connection in the middle of a
// reply (SimOptions::tcpDropAfter). Each reply written whole is reported to
// the observer, if any.
#pragma once

#include "sim/RelayDevice.h"
#include "sim/ReplyTiming.h"
#include "sim/SerialLine.h"
#include "sim/StopEvent.h"

#include <atomic>
#include <chrono>
#include <thread>

class RelayServer {
public:
    RelayServer(RelayDevice& device, const SimOptions& options, SerialLine line, ReplyObserver observer = {});
    ~RelayServer(); // stops
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    bool running() const { return running_.load(); }
    void stop();

private:
    using Clock = std::chrono::steady_clock;

    void run();
    bool readLine(RequestFramer& framer);
    bool dropsThisReply();
    void serve(const RequestBytes& request);
    void noteIncomplete(const RequestFramer& framer);
    struct ReplyTimer {
        ReplyTiming timing;
        bool started = false;
        Clock::time_point previousStart;
    };

    bool sendReply(const RequestBytes& reply);
    bool sendPaced(const RequestBytes& reply, Clock::time_point start, ReplyTimer& timer);
    // writeAll, noting the write's start and end in `timer`.
    bool writeTimed(const std::uint8_t* bytes, std::size_t count, ReplyTimer& timer);
    bool writeAll(const std::uint8_t* bytes, std::size_t count);
    Clock::duration characterTime() const;
    Clock::duration silenceTime() const;

    RelayDevice& device_;
    const SimOptions options_;
    SerialLine line_;
    const ReplyObserver observer_;
    StopEvent stop_;
    long incompleteSeen_ = 0;
    long tcpReplies_ = 0;
    std::atomic<bool> running_{true};
    std::thread thread_;
};
