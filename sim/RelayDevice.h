// The relay itself, apart from the line: decides the reply to each framed
// request (CRC, address, silence, muted parameters, faults), keeps the
// parameter memory, the motor and the counters. Safe to use from the serving
// thread and the test thread at once.
#pragma once

#include "sim/FaultInjector.h"
#include "sim/RelayDynamics.h"
#include "sim/RelayMemory.h"
#include "sim/RelayResponder.h"
#include "sim/SimOptions.h"

#include <chrono>
#include <mutex>

class RelayDevice {
public:
    explicit RelayDevice(const SimOptions& options);

    // The bytes to send in reply to `request` (empty: none).
    RequestBytes handle(const RequestBytes& request);
    void noteIncomplete(long count);

    void setSilent(bool silent);
    std::uint8_t parameter(int number) const;
    void setParameter(int number, std::uint8_t value);
    std::array<std::uint8_t, kRelayParameterCount> parameterMemory() const;
    void setStateByte(int index, std::uint8_t value);
    void setAnalogValue(int index, std::int16_t value);
    SimStats stats() const;

private:
    bool addressedToMe(std::uint8_t address) const;
    bool answering() const; // not silent and not past silentAfter
    void advanceMotor();
    RequestBytes deliver(RelayAnswer answer);

    const SimOptions options_;
    const std::chrono::steady_clock::time_point start_;
    mutable std::mutex mutex_;
    RelayMemory memory_;
    RelayDynamics dynamics_;
    RelayResponder responder_;
    FaultInjector faults_;
    SimStats stats_;
    bool silent_ = false;
};
