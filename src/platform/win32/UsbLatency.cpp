#include "platform/UsbLatency.h"

// On Windows a USB adapter's latency timer is set in its driver's port
// properties; there is nothing to ask or to read here.
bool requestLowLatency(int) { return false; }

std::string ttyNameOf(const std::string&) { return {}; }

std::string latencyTimerPath(const std::string&, const std::string&) { return {}; }

std::optional<LatencyWarning> latencyWarning(const std::string&, const std::string&) { return std::nullopt; }
