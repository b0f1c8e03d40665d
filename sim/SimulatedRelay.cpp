/*
 * Joins a RelayDevice, which lives as long as this object, to a RelayServer that exists only from
 * a successful start to the next stop. The three start functions differ only in how they open the
 * line and share start() for the rest. Parameters, pinned values and counters are kept in the
 * device, so they carry over from one start to the next and can be used while nothing is served.
 */
#include "sim/SimulatedRelay.h"

#include "sim/RelayDevice.h"
#include "sim/RelayServer.h"

// The device is built from the member options_, which is declared first and so already
// initialised; the argument has been moved from by then.
SimulatedRelay::SimulatedRelay(SimOptions options)
    : options_(std::move(options)), device_(std::make_unique<RelayDevice>(options_)) {}

SimulatedRelay::~SimulatedRelay() { stop(); }

bool SimulatedRelay::startPty() {
    return start([this](SerialLine& line) { return line.openPty(options_.baud, error_); });
}

bool SimulatedRelay::startOnPath(const std::string& ttyPath) {
    return start([&](SerialLine& line) { return line.openPath(ttyPath, options_.baud, error_); });
}

bool SimulatedRelay::startTcp(int port) {
    return start([&](SerialLine& line) { return line.listenTcp(port, error_); });
}

bool SimulatedRelay::start(const std::function<bool(SerialLine&)>& open) {
    // The old server goes first, since it may hold the very port or tty about to be opened. If
    // opening then fails, the relay stays stopped and error_ has the reason.
    stop();
    SerialLine line;
    if (!open(line))
        return false;
    // The path is copied before the line is moved into the server.
    path_ = line.path();
    server_ = std::make_unique<RelayServer>(*device_, options_, std::move(line), observer_);
    return true;
}

const std::string& SimulatedRelay::ptyPath() const { return path_; }
const std::string& SimulatedRelay::lastError() const { return error_; }
// A server can still exist after its thread has ended, so both are asked.
bool SimulatedRelay::isRunning() const { return server_ && server_->running(); }

void SimulatedRelay::stop() { server_.reset(); }

void SimulatedRelay::setSilent(bool silent) { device_->setSilent(silent); }
std::uint8_t SimulatedRelay::parameter(int number) const { return device_->parameter(number); }
void SimulatedRelay::setParameter(int number, std::uint8_t value) { device_->setParameter(number, value); }
std::array<std::uint8_t, 105> SimulatedRelay::parameterMemory() const { return device_->parameterMemory(); }
void SimulatedRelay::setStateByte(int index, std::uint8_t value) { device_->setStateByte(index, value); }
void SimulatedRelay::setAnalogValue(int index, std::int16_t value) { device_->setAnalogValue(index, value); }
SimStats SimulatedRelay::stats() const { return device_->stats(); }
