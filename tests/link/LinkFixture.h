// A document whose device 0 is connected to a simulated relay on a
// pseudo-terminal at 115200 baud.
#pragma once

#include "model/CZELTConfigurationDoc.h"
#include "platform/ScriptedPrompts.h"
#include "sim/SimulatedRelay.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

// Polls every 5 ms and returns as soon as the condition holds. The check after the loop counts a
// change made during the last sleep, and with timeoutMs 0 it is the one check made.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

inline SimOptions fastRelay() {
    SimOptions options;
    options.baud = 115200;
    return options;
}

// The default speedIndex goes with the 115200 baud of fastRelay(); a relay set to another speed
// needs its own index.
inline bool connectToRelay(DeviceRecord& record, const SimulatedRelay& relay, int speedIndex = 4) {
    record.modbusAddress = 1;
    return record.connect({1, speedIndex, relay.ptyPath()});
}

// Remembers every position a transfer reports, with the link state then.
struct RecordingProgress : ProgressSink {
    explicit RecordingProgress(const DeviceRecord& device) : record(device) {}
    // Both vectors grow together, so linkStates[i] is the state seen when positions[i] was
    // reported.
    void setPosition(int position) override {
        positions.push_back(position);
        linkStates.push_back(record.linkState());
    }
    void pump() override { ++pumps; }
    const DeviceRecord& record;
    std::vector<int> positions;
    std::vector<int> linkStates;
    int pumps = 0;
};
