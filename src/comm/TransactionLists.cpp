/*
 * Keeps the record of what is sent next and what is on its way. A transaction becomes current in
 * choose, and requestSent then takes it off the queue or steps the cursor. If a reply is expected,
 * the scheduler sets AwaitReply, the next choose returns the same transaction, and
 * transactionFinished clears it. The helpers ending in Locked, removeQueuedAt and popOneShot
 * expect the caller to hold the lock, which cannot be taken twice by one thread.
 */
#include "comm/TransactionLists.h"

#include <chrono>

bool TransactionLists::addCyclic(ModbusTransaction* t) {
    std::lock_guard guard(lock_);
    if (!t || cyclicCount_ == kCyclicCapacity)
        return false;
    for (int i = 0; i < cyclicCount_; ++i)
        if (cyclicList_[i] == t)
            return false;
    cyclicList_[cyclicCount_++] = t;
    return true;
}

bool TransactionLists::removeCyclic(ModbusTransaction* t) {
    std::lock_guard guard(lock_);
    if (!t)
        return false;
    for (int i = 0; i < cyclicCount_; ++i) {
        if (cyclicList_[i] != t)
            continue;
        for (int k = i; k + 1 < cyclicCount_; ++k)
            cyclicList_[k] = cyclicList_[k + 1];
        cyclicList_[--cyclicCount_] = nullptr;
        return true;
    }
    return false;
}

bool TransactionLists::enqueueOneShot(ModbusTransaction* t) {
    {
        std::lock_guard guard(lock_);
        if (!t || oneShotCount_ == kOneShotCapacity)
            return false;
        oneShotQueue_[oneShotCount_++] = t;
    }
    // All waiters are woken because they share one condition variable but may wait for different
    // transactions.
    changed_.notify_all();
    return true;
}

bool TransactionLists::enqueueUnlessQueued(ModbusTransaction* t) {
    {
        std::lock_guard guard(lock_);
        if (!t)
            return false;
        // From choose until requestSent a one-shot is both current and head of the queue, so
        // arming it then adds nothing. Once it has left the queue the same call adds it again,
        // even while its reply is awaited.
        if (queuedIndexLocked(t) >= 0)
            return true;
        if (oneShotCount_ == kOneShotCapacity)
            return false;
        oneShotQueue_[oneShotCount_++] = t;
    }
    changed_.notify_all();
    return true;
}

bool TransactionLists::cancelOneShot(const ModbusTransaction* t) {
    {
        std::lock_guard guard(lock_);
        const int at = queuedIndexLocked(t);
        // The head is current while its request is on its way: leave it.
        if (at < 0 || (at == 0 && current_ == t))
            return false;
        removeQueuedAt(at);
    }
    changed_.notify_all();
    return true;
}

int TransactionLists::queuedIndexLocked(const ModbusTransaction* t) const {
    // The first match counts: enqueueOneShot accepts a transaction that is already queued, and
    // cancelOneShot then removes at most the earlier entry.
    for (int i = 0; i < oneShotCount_; ++i)
        if (oneShotQueue_[i] == t)
            return i;
    return -1;
}

// The index must be that of a queued entry. On an empty queue the count would drop to -1 and the
// write would land before the array.
void TransactionLists::removeQueuedAt(int index) {
    for (int k = index; k + 1 < oneShotCount_; ++k)
        oneShotQueue_[k] = oneShotQueue_[k + 1];
    oneShotQueue_[--oneShotCount_] = nullptr;
}

bool TransactionLists::isPendingLocked(const ModbusTransaction* t) const {
    if (!t)
        return false;
    return t == current_ || queuedIndexLocked(t) >= 0;
}

bool TransactionLists::isPending(const ModbusTransaction* t) const {
    std::lock_guard guard(lock_);
    return isPendingLocked(t);
}

void TransactionLists::waitUntilNotPending(const ModbusTransaction* t, const std::function<void()>& pump,
                                           int pumpIntervalMs) {
    // An interval of zero or less becomes 1 ms, so the loop does not spin.
    const auto interval = std::chrono::milliseconds(pumpIntervalMs > 0 ? pumpIntervalMs : 1);
    std::unique_lock lock(lock_);
    while (portOpen_ && isPendingLocked(t)) {
        if (!pump) {
            changed_.wait(lock);
            continue;
        }
        // The result does not matter, as the loop tests the condition again. A change also ends
        // the wait, so pump can run sooner than the interval.
        changed_.wait_for(lock, interval);
        // Released so that pump may call back into these lists without blocking on its own
        // thread's lock.
        lock.unlock();
        pump();
        lock.lock();
    }
}

TransactionLists::Choice TransactionLists::choose() {
    std::lock_guard guard(lock_);
    if (oneShotCount_ == 0 && cyclicCount_ == 0 && !current_)
        state_ = SchedulerState::Idle;
    // Tested before the cyclic list, so a waiting one-shot goes ahead of it, but only from Idle: a
    // transaction in AwaitReply is finished first.
    if (state_ == SchedulerState::Idle && oneShotCount_ > 0)
        state_ = SchedulerState::OneShot;
    if (state_ == SchedulerState::Idle && cyclicCount_ > 0)
        state_ = SchedulerState::Cyclic;

    switch (state_) {
    case SchedulerState::OneShot:
        // The entry stays in the queue until requestSent, so a port closed before that still has
        // it at the head and sends it after the next open.
        current_ = oneShotQueue_[0];
        break;
    case SchedulerState::Cyclic:
        if (cyclicCount_ == 0) {
            state_ = SchedulerState::Idle;
            return {};
        }
        // Removals may have left the cursor past the end: at cursor 2 of 3 entries, one removal
        // leaves 2 >= 2, and the round starts again at 0.
        if (cyclicCursor_ >= cyclicCount_)
            cyclicCursor_ = 0;
        current_ = cyclicList_[cyclicCursor_];
        break;
    case SchedulerState::AwaitReply:
    case SchedulerState::Idle:
        break;
    }
    return {state_, current_};
}

void TransactionLists::popOneShot() { removeQueuedAt(0); }

void TransactionLists::requestSent(SchedulerState state, bool expectsReply) {
    {
        std::lock_guard guard(lock_);
        if (state == SchedulerState::OneShot && oneShotCount_ > 0)
            popOneShot();
        // The cursor is not stepped while the list is empty (entries may have
        // been removed during the transfer).
        if (state == SchedulerState::Cyclic && cyclicCount_ > 0)
            cyclicCursor_ = (cyclicCursor_ + 1) % cyclicCount_;
        if (!expectsReply) {
            // Nothing else would ever clear it: it would stay pending until
            // another transaction runs.
            current_ = nullptr;
            state_ = SchedulerState::Idle;
        }
    }
    changed_.notify_all();
}

void TransactionLists::setState(SchedulerState state) {
    std::lock_guard guard(lock_);
    // No wake-up is needed, because waiters look only at the queue, the current transaction and
    // the open flag.
    state_ = state;
}

void TransactionLists::transactionFinished() {
    {
        std::lock_guard guard(lock_);
        current_ = nullptr;
        state_ = SchedulerState::Idle;
    }
    changed_.notify_all();
}

ModbusTransaction* TransactionLists::current() const {
    std::lock_guard guard(lock_);
    return current_;
}

SchedulerState TransactionLists::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

int TransactionLists::cyclicCount() const {
    std::lock_guard guard(lock_);
    return cyclicCount_;
}

int TransactionLists::oneShotCount() const {
    std::lock_guard guard(lock_);
    return oneShotCount_;
}

void TransactionLists::setPortOpen(bool open) {
    {
        std::lock_guard guard(lock_);
        portOpen_ = open;
        // A transaction awaiting its reply is dropped here without a callback; as a one-shot it
        // has already left the queue and is not sent again.
        if (!open) {
            state_ = SchedulerState::Idle;
            current_ = nullptr;
        }
    }
    changed_.notify_all();
}
