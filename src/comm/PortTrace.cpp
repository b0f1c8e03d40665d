/*
 * Keeps the sink behind a shared pointer, so that the lock guards only the pointer and not the
 * call.
 */
#include "comm/PortTrace.h"

void PortTrace::setSink(PortTraceSink sink) {
    auto next = sink ? std::make_shared<const PortTraceSink>(std::move(sink)) : nullptr;
    std::lock_guard guard(lock_);
    sink_ = std::move(next);
}

bool PortTrace::enabled() const {
    std::lock_guard guard(lock_);
    return sink_ != nullptr;
}

void PortTrace::report(const PortTraceEvent& event) const {
    std::shared_ptr<const PortTraceSink> sink;
    {
        std::lock_guard guard(lock_);
        // The copy keeps the sink alive if it is replaced during the call.
        sink = sink_;
    }
    if (sink)
        (*sink)(event);
}
