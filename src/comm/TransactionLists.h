// A port's cyclic list, one-shot queue, current transaction and scheduler
// state, shared between the user-interface thread (adds, removes, isPending,
// waits) and the scheduler thread (selects, shifts, clears). One lock guards
// them and is held only while they are touched, never during a transfer or a
// callback. Every change of the queue, the current transaction or the open
// state wakes the threads blocked in waitUntilNotPending.
#pragma once

#include "comm/ModbusTransaction.h"

#include <condition_variable>
#include <functional>
#include <mutex>

enum class SchedulerState : std::int32_t { Idle = 0, OneShot = 1, Cyclic = 2, AwaitReply = 3 };

inline constexpr int kCyclicCapacity = 64;
inline constexpr int kOneShotCapacity = 16;

class TransactionLists {
public:
    bool addCyclic(ModbusTransaction* t);
    bool removeCyclic(ModbusTransaction* t);
    bool enqueueOneShot(ModbusTransaction* t);
    // Enqueues t unless it already waits in the queue (being current does not
    // count): a transaction that re-arms itself from its own callback and a
    // caller that arms it meanwhile then send it once more, not twice.
    bool enqueueUnlessQueued(ModbusTransaction* t);
    // Takes t out of the queue; the current transaction is not touched.
    // True when it was queued.
    bool cancelOneShot(const ModbusTransaction* t);
    bool isPending(const ModbusTransaction* t) const;
    // Returns when t is no longer pending or the port is closed; `pump` (if
    // any) is called every pumpIntervalMs without the lock held.
    void waitUntilNotPending(const ModbusTransaction* t, const std::function<void()>& pump, int pumpIntervalMs);

    // Scheduler side.
    struct Choice {
        SchedulerState state = SchedulerState::Idle;
        ModbusTransaction* transaction = nullptr;
    };
    // Chooses the state of this pass and, for OneShot and Cyclic, takes the
    // transaction to send and makes it current.
    Choice choose();
    // The current transaction's request was reported sent: a one-shot leaves
    // the queue, the cyclic cursor steps on. A transaction that expects no
    // reply is finished here.
    void requestSent(SchedulerState state, bool expectsReply);
    void setState(SchedulerState state);
    // The 20 ms after a reply have passed: no current transaction, Idle.
    void transactionFinished();

    ModbusTransaction* current() const;
    SchedulerState state() const;
    int cyclicCount() const;
    int oneShotCount() const;

    // Open state for waitUntilNotPending. Closing also clears the state and
    // the current transaction; the list and the queue keep their entries.
    void setPortOpen(bool open);

private:
    bool isPendingLocked(const ModbusTransaction* t) const;
    int queuedIndexLocked(const ModbusTransaction* t) const;
    void removeQueuedAt(int index);
    void popOneShot();

    mutable std::mutex lock_;
    std::condition_variable changed_;
    SchedulerState state_ = SchedulerState::Idle;
    ModbusTransaction* cyclicList_[kCyclicCapacity] = {};
    int cyclicCount_ = 0;
    int cyclicCursor_ = 0;
    ModbusTransaction* oneShotQueue_[kOneShotCapacity] = {};
    int oneShotCount_ = 0;
    ModbusTransaction* current_ = nullptr;
    bool portOpen_ = false;
};
