/*
 * Collects what transaction callbacks report so that a test thread can wait for it and inspect it.
 * makeRecordedTransaction hangs the callbacks below on a transaction; each passes its outcome to
 * record(), which stores a copy and wakes waitForFinished(). One mutex guards the records and the
 * watched port.
 */
#include "OutcomeLog.h"

#include "comm/ModbusFrames.h"
#include "comm/SerialPort.h"
#include "platform/Clock.h"

OutcomeLog& OutcomeLog::instance() {
    static OutcomeLog log;
    return log;
}

void OutcomeLog::watchPort(const SerialPort* port) {
    // record() uses the port under the same lock, so once this returns no callback is still asking
    // the previous port.
    std::lock_guard guard(lock_);
    port_ = port;
}

void OutcomeLog::clear() {
    std::lock_guard guard(lock_);
    records_.clear();
}

void OutcomeLog::record(std::uint32_t tag, Outcome outcome, const ModbusTransaction& transaction) {
    OutcomeRecord entry;
    entry.device = tagDevice(tag);
    entry.outcome = outcome;
    entry.reply.assign(transaction.reply, transaction.reply + transaction.replyLength);
    entry.timeMs = monotonicMillisPrecise();
    {
        std::lock_guard guard(lock_);
        // isPending runs while lock_ is held, so it must not call back into the log.
        entry.pendingDuringCallback = port_ && port_->isPending(&transaction);
        records_.push_back(std::move(entry));
    }
    changed_.notify_all();
}

std::vector<OutcomeRecord> OutcomeLog::records() const {
    std::lock_guard guard(lock_);
    return records_;
}

std::vector<OutcomeRecord> OutcomeLog::finished() const {
    std::vector<OutcomeRecord> result;
    // records() returns a copy, so the loop runs without the lock and misses entries added
    // meanwhile.
    for (const OutcomeRecord& entry : records())
        if (entry.outcome != Outcome::Prepared)
            result.push_back(entry);
    return result;
}

bool OutcomeLog::waitForFinished(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(lock_);
    // The count covers everything since the last clear(), not since this call, so it may succeed
    // at once.
    return changed_.wait_for(lock, timeout, [&] {
        std::size_t done = 0;
        for (const OutcomeRecord& entry : records_)
            done += entry.outcome != Outcome::Prepared;
        return done >= count;
    });
}

namespace {
void prepared(std::uint32_t tag, ModbusTransaction& t) {
    fillRequest(t, 1, t.request[3], t.request[8]);
    OutcomeLog::instance().record(tag, Outcome::Prepared, t);
}
void replied(std::uint32_t tag, ModbusTransaction& t) { OutcomeLog::instance().record(tag, Outcome::Reply, t); }
void badReply(std::uint32_t tag, ModbusTransaction& t) { OutcomeLog::instance().record(tag, Outcome::BadReply, t); }
void noReply(std::uint32_t tag, ModbusTransaction& t) { OutcomeLog::instance().record(tag, Outcome::NoReply, t); }
} // namespace

void makeRecordedTransaction(ModbusTransaction& t, int device, TransactionKind kind, std::uint8_t number) {
    initTransaction(t, device, kind);
    // prepared() reads the number back from this byte and builds the whole frame from it before
    // sending.
    t.request[3] = number;
    t.prepare = prepared;
    t.checkReply = checkModbusReply;
    t.onReply = replied;
    t.onBadReply = badReply;
    t.onNoReply = noReply;
}
