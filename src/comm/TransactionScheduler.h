// The scheduler thread of a port: one pass after another until stopScheduler.
// Each pass chooses the state (one-shot queue before the cyclic list), hands
// a request to the writer, waits the transaction's reply delay, has the
// reader collect the reply, runs the transaction's callbacks and pauses
// 20 ms. Every wait also ends the thread when stopScheduler is set.
// Callbacks run on this thread: prepare, then checkReply and one of onReply,
// onBadReply, onNoReply. Between transactions it reopens a line that has
// gone away (LineRecovery.h).
//
// A late reply looks like the next request's: so before the first request of
// a session and after every transaction without an accepted reply, the next
// request waits until the line has been silent for 40 ms (at most 500 ms),
// and what arrives meanwhile is dropped.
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
    // True when the reply was accepted.
    bool reportOutcome(ModbusTransaction& transaction);
    // Drops input until none has come for kQuietLineMs (or kQuietLineLimitMs
    // have passed); false when stopScheduler ended it.
    bool waitForQuietLine();
    void trace(PortTraceKind kind, double timeMs, const ModbusTransaction& transaction) const;

    PortContext& context_;
    LineRecovery recovery_;
    bool quietLineNeeded_ = true;
};
