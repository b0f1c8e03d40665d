// A relay on a serial line: answers the configurator's four Modbus RTU
// exchanges (and the standard register reads and writes) from its parameter
// memory and a simulated motor. Serves a pseudo-terminal it creates or a real
// line, on a thread of its own; tests run it in-process.
#pragma once

#include "sim/ReplyTiming.h"
#include "sim/SimOptions.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class SerialLine;

class RelayDevice;
class RelayServer;

class SimulatedRelay {
public:
    explicit SimulatedRelay(SimOptions options = {});
    ~SimulatedRelay(); // stops
    SimulatedRelay(const SimulatedRelay&) = delete;
    SimulatedRelay& operator=(const SimulatedRelay&) = delete;

    // Opens a pseudo-terminal pair, raw 8N2 at options.baud, and serves it.
    bool startPty();
    // Serves a real line (or any tty path), raw 8N2 at options.baud.
    bool startOnPath(const std::string& ttyPath);
    // Serves as a gateway on 127.0.0.1:port (0 picks a free port).
    bool startTcp(int port);
    // The path the master under test opens, e.g. /dev/pts/7 (for startOnPath,
    // the path served; for startTcp, "tcp://127.0.0.1:<port>").
    const std::string& ptyPath() const;
    // Why the last start failed.
    const std::string& lastError() const;
    // True while serving; false once stopped or when the line went away.
    bool isRunning() const;
    void stop();

    // Reports how each reply went out (see ReplyTiming.h); takes effect at
    // the next start.
    void setReplyObserver(ReplyObserver observer) { observer_ = std::move(observer); }

    // Stop/resume answering; the line stays open and requests are still read.
    void setSilent(bool silent);

    std::uint8_t parameter(int number) const; // memory by parameter number 0..104 (0 outside)
    void setParameter(int number, std::uint8_t value);
    std::array<std::uint8_t, 105> parameterMemory() const; // by number
    void setStateByte(int index, std::uint8_t value);      // pins a state byte 0..31 (overrides dynamics)
    void setAnalogValue(int index, std::int16_t value);    // pins an analog word 0..31
    SimStats stats() const;

private:
    bool start(const std::function<bool(SerialLine&)>& open);

    SimOptions options_;
    std::string path_;
    std::string error_;
    ReplyObserver observer_;
    std::unique_ptr<RelayDevice> device_;
    std::unique_ptr<RelayServer> server_;
};
