#include "comm/LineRecovery.h"

void LineRecovery::reopenIfDue() {
    if (!context_.lineLost.load() || context_.lists.current())
        return;
    const auto now = WaitClock::now();
    if (now < nextAttempt_)
        return;
    nextAttempt_ = now + std::chrono::milliseconds(kReopenIntervalMs);
    if (context_.line.reopen().kind != SerialErrorKind::None)
        return;
    // A replugged adapter starts with its default latency again.
    context_.line.requestLowLatency();
    context_.lineLost = false;
}
