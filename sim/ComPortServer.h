// Serves a real COM port for a RelayDevice on a thread of its own, through
// the platform's serial line: the Windows form of RelayServer. A request of
// known length is answered as soon as it is complete, one of unknown length
// at the line's silence; each reply is sent with the line's timing (reply
// delay, the request's and the reply's wire time, the split pause).
#pragma once

#include "platform/AutoResetEvent.h"
#include "platform/PlatformSerialLine.h"
#include "sim/RelayDevice.h"

#include <atomic>
#include <thread>

class ComPortServer {
public:
    // Serves `line`, which must be open, until stop() or until the line fails.
    ComPortServer(RelayDevice& device, const SimOptions& options, PlatformSerialLine& line);
    ~ComPortServer(); // stops
    ComPortServer(const ComPortServer&) = delete;
    ComPortServer& operator=(const ComPortServer&) = delete;

    bool running() const { return running_.load(); }
    void stop();

private:
    void run();
    void serve(const RequestBytes& request);
    bool send(const std::uint8_t* bytes, std::size_t count);
    WaitClock::duration characterTime() const;

    RelayDevice& device_;
    SimOptions options_;
    PlatformSerialLine& line_;
    AutoResetEvent stop_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};
