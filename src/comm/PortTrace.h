// Holds a port's trace sink. The user-interface thread may replace the sink
// while the scheduler thread reports through it.
#pragma once

#include "comm/PortTraceEvent.h"

#include <functional>
#include <memory>
#include <mutex>

using PortTraceSink = std::function<void(const PortTraceEvent&)>;

class PortTrace {
public:
    void setSink(PortTraceSink sink);
    bool enabled() const;
    void report(const PortTraceEvent& event) const;

private:
    mutable std::mutex lock_;
    std::shared_ptr<const PortTraceSink> sink_;
};
