// Opens a port's line again after it went away (an adapter unplugged, a
// relay's pseudo-terminal closed): the writer and the reader report the loss
// in lineLost, and the scheduler calls reopenIfDue() between transactions,
// while the writer and the reader are idle. The first attempt is made at
// once, then one a second, each on the same path at the same speed; the
// transactions go on meanwhile (each ends without a reply) and run on the
// new line once it opens. Closing the port ends the scheduler, and with it
// the attempts.
#pragma once

#include "comm/PortContext.h"
#include "platform/EventWait.h"

class LineRecovery {
public:
    explicit LineRecovery(PortContext& context) : context_(context) {}
    // Only on the scheduler thread; does nothing while a transaction is in progress.
    void reopenIfDue();

private:
    PortContext& context_;
    WaitClock::time_point nextAttempt_{};
};
