// The scheduler thread of a port: one pass after another until stopScheduler.
// Each pass chooses the state (one-shot queue before the cyclic list), hands
// a request to the writer, waits the transaction's reply delay, has the
// reader collect the reply, runs the transaction's callbacks and pauses
// 20 ms. Every wait also ends the thread when stopScheduler is set.
// Callbacks run on this thread: prepare, then checkReply and one of onReply,
// onBadReply, onNoReply. Between transactions it reopens a line that has
// gone away (LineRecovery.h).
#pragma once

#include "comm/LineRecovery.h"
#include "comm/PortContext.h"
#include "platform/EventWait.h"

class TransactionScheduler {
public:
    explicit TransactionScheduler(PortContext& context) : context_(context), recovery_(context) {}
    void run();

private:
    // Each returns false when stopScheduler ended it.
    bool runPass();
    bool send(ModbusTransaction& transaction, SchedulerState state);
    bool awaitReply(ModbusTransaction& transaction);
    // Hands a step to the writer or the reader and waits for its report, but
    // not before `notBefore`: sleeping through a report that comes earlier
    // spares the scheduler a wake-up.
    bool waitForTransfer(AutoResetEvent& request, WaitClock::time_point notBefore = {});
    void reportOutcome(ModbusTransaction& transaction);
    void trace(PortTraceKind kind, double timeMs, const ModbusTransaction& transaction) const;

    PortContext& context_;
    LineRecovery recovery_;
};
