// Searches one serial line for relays: sends ReadState to each speed and
// address of a ScanOrder in turn, with the configurator's own port and
// exchange rules, and keeps every reply that is accepted and comes from the
// address asked. The port is opened again whenever the speed changes.
#pragma once

#include "comm/ScanOrder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScanLine {
    int comNumber = 1;      // used when devicePath is empty
    std::string devicePath; // a tty path given directly
};

struct ScanFind {
    int speedIndex = 0;
    int address = 1;
    std::array<std::uint8_t, 32> stateBytes{}; // bytes 2..33 of the ReadState reply
};

struct ScanStep {
    int probe = 0;  // 0-based position in the order
    int probes = 0; // the order's length
    ScanProbe at;
};

class LineScanner {
public:
    enum class Outcome { Done, OpenFailed, Stopped };

    // Called before each probe; true ends the search there.
    std::function<bool()> stopRequested;
    std::function<void(const ScanStep&)> progress;
    // Called every 10 ms while a probe waits for its reply, so that a window
    // can keep painting; may be empty.
    std::function<void()> pump;
    // OpenFailed when the line cannot be opened (the port layer has shown
    // why); what was found until then stays.
    Outcome scan(const ScanLine& line, const std::vector<ScanProbe>& order, bool findAll);

    const std::vector<ScanFind>& found() const { return found_; }

private:
    std::vector<ScanFind> found_;
};
