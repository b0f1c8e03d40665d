/*
 * Passes each framed request through a chain of checks (CRC, broadcast, address, silence), then
 * brings the motor up to the present, lets the responder act on the memory and puts the reply
 * through the fault injector. The public methods take the one mutex and the private helpers do
 * not, so the helpers may run only while it is held.
 */
#include "sim/RelayDevice.h"

#include "comm/ModbusCrc.h"

namespace {
constexpr int kSetpointParameter = 0x24; // 0x24..0x27, signed percent

bool crcCorrect(const RequestBytes& request) {
    // Two body bytes and two CRC bytes are the least; in an 8-byte request the CRC covers bytes 0
    // to 5 and sits low byte first in bytes 6 and 7.
    if (request.size() < 4)
        return false;
    const auto length = static_cast<std::uint16_t>(request.size() - 2);
    const ModbusCrcBytes crc = modbusCrc(request.data(), length);
    return crc.low == request[length] && crc.high == request[length + 1u];
}

bool isWrite(std::uint8_t function) { return function == 0x06 || function == 0x10; }
} // namespace

// The responder keeps a reference to the muted set, so it gets the one in the member options_,
// which lives as long as the device.
RelayDevice::RelayDevice(const SimOptions& options)
    : options_(options), start_(std::chrono::steady_clock::now()), dynamics_(options.seed),
      responder_(options_.mutedParameters), faults_(options.seed, options.dropProbability, options.corruptProbability) {
}

bool RelayDevice::addressedToMe(std::uint8_t address) const {
    return options_.address == 0 || address == options_.address;
}

// With silentAfter 3 the fourth reply is withheld; a negative value sets no limit, and dropped
// replies do not count towards it.
bool RelayDevice::answering() const {
    return !silent_ && (options_.silentAfter < 0 || stats_.replies < options_.silentAfter);
}

void RelayDevice::advanceMotor() {
    std::array<std::int8_t, 4> setpoints{};
    for (int i = 0; i < 4; ++i)
        setpoints[i] = static_cast<std::int8_t>(memory_.parameter(kSetpointParameter + i));
    dynamics_.setSetpoints(setpoints);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    // Only whole ticks count: 1250 ms gives tick 12.
    dynamics_.advanceTo(static_cast<std::uint64_t>(elapsed.count()) / kDynamicsTickMs);
}

RequestBytes RelayDevice::handle(const RequestBytes& request) {
    std::lock_guard lock(mutex_);
    if (!crcCorrect(request)) {
        ++stats_.crcErrors;
        return {};
    }
    const std::uint8_t address = request[0];
    const std::uint8_t function = request[1];
    if (address == 0) {
        // A broadcast: writes take effect, nobody answers.
        ++stats_.broadcasts;
        // The writes ignore the live values, so the motor is not advanced here; silence is checked
        // later and does not stop a broadcast.
        if (isWrite(function))
            responder_.answer(request, 0, memory_, {memory_.stateBytes(dynamics_), memory_.analogWords(dynamics_)});
        return {};
    }
    if (!addressedToMe(address)) {
        ++stats_.otherAddress;
        return {};
    }
    ++stats_.requests[function];
    if (!answering()) {
        ++stats_.silenced;
        return {};
    }
    advanceMotor();
    const RelaySnapshot live{memory_.stateBytes(dynamics_), memory_.analogWords(dynamics_)};
    return deliver(responder_.answer(request, address, memory_, live));
}

// A dropped reply never reaches corruption or the reply count, while a corrupted one still counts
// as a reply.
RequestBytes RelayDevice::deliver(RelayAnswer answer) {
    if (answer.muted) {
        ++stats_.muted;
        return {};
    }
    if (answer.reply.empty())
        return {};
    if (faults_.dropReply()) {
        ++stats_.dropped;
        return {};
    }
    if (faults_.corruptReply(answer.reply))
        ++stats_.corrupted;
    ++stats_.replies;
    if (answer.exception)
        ++stats_.exceptions;
    return std::move(answer.reply);
}

void RelayDevice::noteIncomplete(long count) {
    std::lock_guard lock(mutex_);
    stats_.incomplete += count;
}

void RelayDevice::setSilent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

std::uint8_t RelayDevice::parameter(int number) const {
    std::lock_guard lock(mutex_);
    return memory_.parameter(number);
}

void RelayDevice::setParameter(int number, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    memory_.setParameter(number, value);
}

std::array<std::uint8_t, kRelayParameterCount> RelayDevice::parameterMemory() const {
    std::lock_guard lock(mutex_);
    return memory_.parameters();
}

void RelayDevice::setStateByte(int index, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    memory_.pinStateByte(index, value);
}

void RelayDevice::setAnalogValue(int index, std::int16_t value) {
    std::lock_guard lock(mutex_);
    memory_.pinAnalogWord(index, value);
}

SimStats RelayDevice::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}
