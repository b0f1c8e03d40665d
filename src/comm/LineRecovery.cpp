#include "comm/LineRecovery.h"

void LineRecovery::reopenIfDue() {
    if (!context_.lineLost.load() || context_.lists.current())
        return;
    const auto now = WaitClock::now();
    if (now < nextAttempt_)
        return;
    nextAttempt_ = now + std::chrono::milliseconds(kReopenIntervalMs);
    // Closing the port ends an attempt that waits for a gateway's connection.
    if (context_.line.reopen(&context_.events.stopScheduler).kind != SerialErrorKind::None)
        return;
    // A replugged adapter starts with its default latency again.
    context_.line.requestLowLatency();
    context_.lineLost = false;
}
