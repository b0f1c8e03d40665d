/*
 * Drives one transaction at a time through the port: the writer sends the request, the reply delay
 * passes, the reader collects the reply, a callback learns the outcome and a pause follows. Each
 * pass takes one step chosen by the lists, so a transaction with a reply needs two. Work is handed
 * over by setting a request event and awaiting transferDone. False from runPass, send, awaitReply
 * or a wait means stop and must be passed up to run, which ends the thread.
 */
#include "comm/TransactionScheduler.h"

#include "platform/Clock.h"
#include "platform/EventWait.h"
#include "platform/LineWait.h"

#include <algorithm>

void TransactionScheduler::run() {
    AutoResetEvent& stop = context_.events.stopScheduler;
    for (;;) {
        if (stop.tryConsume())
            return;
        if (!context_.open.load()) {
            if (sleepUnlessSet(stop, kClosedPollMs))
                return;
            continue;
        }
        recovery_.reopenIfDue();
        if (!runPass())
            return;
    }
}

bool TransactionScheduler::runPass() {
    const TransactionLists::Choice choice = context_.lists.choose();
    switch (choice.state) {
    case SchedulerState::OneShot:
    case SchedulerState::Cyclic:
        return send(*choice.transaction, choice.state);
    case SchedulerState::AwaitReply:
        return awaitReply(*choice.transaction);
    case SchedulerState::Idle:
        break;
    }
    // Adding a transaction does not wake this sleep; it is noticed at the next pass, so
    // kIdlePollMs bounds the delay.
    return !sleepUnlessSet(context_.events.stopScheduler, kIdlePollMs);
}

bool TransactionScheduler::waitForTransfer(AutoResetEvent& request, WaitClock::time_point notBefore) {
    PortSignals& events = context_.events;
    // Cleared before the request is set: a leftover report would end the wait at once, and
    // clearing it afterwards could lose the new one.
    events.transferDone.reset();
    request.set();
    if (notBefore > WaitClock::now() && sleepUnlessSetUntil(events.stopScheduler, notBefore))
        return false;
    for (;;) {
        int woken = waitForAny({&events.stopScheduler, &events.transferDone}, kWaitForever);
        if (woken == kWaitFailed)
            woken = afterFailedWait({&events.stopScheduler, &events.transferDone});
        // The result is a position in the list above, where 0 is stopScheduler; keep the stop
        // event first in both lists.
        if (woken != kWaitTimedOut)
            return woken != 0;
    }
}

bool TransactionScheduler::send(ModbusTransaction& transaction, SchedulerState state) {
    // Set after silence or a rejected reply, so that late bytes can run out before the next
    // request.
    if (quietLineNeeded_) {
        if (!waitForQuietLine())
            return false;
        quietLineNeeded_ = false;
    }
    // Runs before replyDelay is read, so a change it makes to the delay still counts for this
    // request. The lists' lock is not held.
    if (transaction.prepare)
        transaction.prepare(transaction.tag, transaction);
    // Taken before the writer is signalled, since the trace call comes only after the reply delay.
    const double handedOver = monotonicMillisPrecise();
    const bool expectsReply = transaction.replyDelay > 0;
    // The hand-over lasts 4 ms and the reply delay follows it; the writer
    // reports within the 4 ms, and its report is taken when both have passed.
    const auto delayEnd = WaitClock::now() + std::chrono::milliseconds(kWriterHandOverMs) +
                          std::chrono::milliseconds(expectsReply ? transaction.replyDelay : 0);
    if (!waitForTransfer(context_.events.writeRequest, delayEnd))
        return false;
    trace(PortTraceKind::RequestSent, handedOver, transaction);
    context_.lists.requestSent(state, expectsReply);
    if (!expectsReply)
        return true;
    context_.lists.setState(SchedulerState::AwaitReply);
    return true;
}

bool TransactionScheduler::awaitReply(ModbusTransaction& transaction) {
    if (!waitForTransfer(context_.events.readRequest))
        return false;
    const bool silent = transaction.replyLength == 0;
    trace(silent ? PortTraceKind::Silence : PortTraceKind::ReplyCollected, monotonicMillisPrecise(), transaction);
    // The transaction is still current while its callback runs. A callback that waited for it to
    // stop pending would block the thread that has to clear it.
    quietLineNeeded_ = !reportOutcome(transaction);
    // A stop during the pause skips transactionFinished; closePort clears the current transaction
    // through setPortOpen(false).
    if (sleepUnlessSet(context_.events.stopScheduler, kAfterReplyPauseMs))
        return false;
    context_.lists.transactionFinished();
    return true;
}

bool TransactionScheduler::reportOutcome(ModbusTransaction& transaction) {
    TransactionCallback outcome = nullptr;
    bool accepted = false;
    if (transaction.replyLength == 0) {
        outcome = transaction.onNoReply;
    } else if (!transaction.checkReply || transaction.checkReply(transaction.tag, transaction)) {
        outcome = transaction.onReply;
        accepted = true;
    } else {
        outcome = transaction.onBadReply;
    }
    if (outcome)
        outcome(transaction.tag, transaction);
    return accepted;
}

bool TransactionScheduler::waitForQuietLine() {
    AutoResetEvent& stop = context_.events.stopScheduler;
    const auto limit = WaitClock::now() + std::chrono::milliseconds(kQuietLineLimitMs);
    for (;;) {
        context_.line.discardInput();
        // Each arrival of data starts a new quiet period, but none runs past the limit, so a line
        // that keeps talking cannot hold up sending for good.
        const auto quietEnd = std::min(limit, WaitClock::now() + std::chrono::milliseconds(kQuietLineMs));
        EventOrLineWait woken = waitForAnyOrLineUntil({&stop}, context_.line, quietEnd);
        if (woken.failed()) {
            // dataReady is set so that the test below does not take a failed wait for a line that
            // has gone away.
            woken = {afterFailedWait({&stop}), true};
            if (woken.event != 0 && WaitClock::now() >= quietEnd)
                return true;
        }
        if (woken.event == 0)
            return false;
        // Silent long enough, out of time, or a line that has gone away.
        if (woken.timedOut() || WaitClock::now() >= limit || !woken.dataReady)
            return true;
    }
}

void TransactionScheduler::trace(PortTraceKind kind, double timeMs, const ModbusTransaction& transaction) const {
    if (!context_.trace.enabled())
        return;
    const bool request = kind == PortTraceKind::RequestSent;
    // The length fields can be changed by callbacks, so the sink is given at most kFrameCapacity
    // bytes and no negative length.
    const int length = std::clamp(request ? transaction.requestLength : transaction.replyLength, 0, kFrameCapacity);
    context_.trace.report({kind, timeMs, transaction.tag, request ? transaction.request : transaction.reply, length});
}
