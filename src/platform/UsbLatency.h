// USB serial adapters buffer received bytes for their "latency timer" (16 ms
// by default on many) before passing them on, which splits replies and
// stretches every exchange. At each open the line asks for low latency, and a
// timer still above 4 ms is reported with the way to lower it. On Windows the
// timer is a setting of the adapter's driver: nothing is asked or reported.
#pragma once

#include <optional>
#include <string>

inline constexpr int kMaxLatencyTimerMs = 4;
inline constexpr const char* kSysClassTty = "/sys/class/tty";

// Sets ASYNC_LOW_LATENCY; false when the driver refuses (pseudo-terminals do).
bool requestLowLatency(int fd);

// The kernel's name of the tty behind a path, links followed: a COMn link to
// /dev/ttyUSB0 gives "ttyUSB0". Empty when the path does not resolve.
std::string ttyNameOf(const std::string& devicePath);

// The adapter's latency_timer file: <sysClassTty>/<name>/device/latency_timer
// or the same in the parent of device/. Empty when there is none.
std::string latencyTimerPath(const std::string& sysClassTty, const std::string& ttyName);

struct LatencyWarning {
    std::string text;   // what is wrong
    std::string detail; // how to fix it
};
// A warning when the adapter's latency timer exceeds kMaxLatencyTimerMs.
std::optional<LatencyWarning> latencyWarning(const std::string& sysClassTty, const std::string& ttyName);
