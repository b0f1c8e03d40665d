// The scheduler's choice of the next transaction, driven step by step
// without threads: queue before list, round robin, cursor rules, capacities.
#include "comm/TransactionLists.h"

#include <gtest/gtest.h>

namespace {
// Runs one whole transaction through the lists as the scheduler does and
// returns the one that was chosen (null when idle).
ModbusTransaction* runOne(TransactionLists& lists) {
    // choose() also makes its pick the current transaction, so current() has to agree with it
    // before anything is sent.
    const TransactionLists::Choice choice = lists.choose();
    if (choice.state == SchedulerState::Idle)
        return nullptr;
    EXPECT_EQ(lists.current(), choice.transaction);
    // The second argument says whether a reply is expected. With true the transaction stays
    // current after sending; with false it would end here, and the wait below would have nothing
    // to wait for.
    lists.requestSent(choice.state, true);
    lists.setState(SchedulerState::AwaitReply);
    // While a reply is awaited, choose() reports that state instead of picking again.
    // transactionFinished() therefore has to come before the next runOne().
    EXPECT_EQ(lists.choose().state, SchedulerState::AwaitReply);
    lists.transactionFinished();
    return choice.transaction;
}

TEST(TransactionLists, CyclicEntriesTakeTurnsAndOneShotsGoFirst) {
    TransactionLists lists;
    ModbusTransaction state, analog, write;
    ASSERT_TRUE(lists.addCyclic(&state));
    ASSERT_TRUE(lists.addCyclic(&analog));
    EXPECT_EQ(runOne(lists), &state);
    EXPECT_EQ(runOne(lists), &analog);
    // The third run wraps from the last entry back to the first.
    EXPECT_EQ(runOne(lists), &state);

    // Queued while a cyclic transaction awaits its reply: goes next.
    const auto choice = lists.choose();
    // The turns so far were state, analog, state, so analog is due here.
    ASSERT_EQ(choice.transaction, &analog);
    lists.requestSent(choice.state, true);
    lists.setState(SchedulerState::AwaitReply);
    ASSERT_TRUE(lists.enqueueOneShot(&write));
    EXPECT_EQ(lists.choose().state, SchedulerState::AwaitReply); // not interrupted
    lists.transactionFinished();
    EXPECT_EQ(runOne(lists), &write);
    // The one-shot took no turn from the cyclic list: analog ran before it, so the rotation goes
    // on with state.
    EXPECT_EQ(runOne(lists), &state);
}

TEST(TransactionLists, QueueIsFifoOfSixteenAndRefusesTheSeventeenth) {
    TransactionLists lists;
    // One element more than the queue holds, so the last one can be offered to a full queue.
    ModbusTransaction t[kOneShotCapacity + 1];
    for (int i = 0; i < kOneShotCapacity; ++i)
        ASSERT_TRUE(lists.enqueueOneShot(&t[i])) << i;
    EXPECT_FALSE(lists.enqueueOneShot(&t[kOneShotCapacity]));
    EXPECT_FALSE(lists.enqueueOneShot(nullptr));
    for (int i = 0; i < kOneShotCapacity; ++i)
        EXPECT_EQ(runOne(lists), &t[i]) << i;
    // With the sixteen entries drained and no cyclic list to fall back on, the choice is Idle,
    // which runOne() returns as null.
    EXPECT_EQ(runOne(lists), nullptr);
    // A refused transaction leaves no trace: it is neither queued nor current.
    EXPECT_FALSE(lists.isPending(&t[kOneShotCapacity]));
}

TEST(TransactionLists, CyclicListRefusesDuplicatesAndTheSixtyFifth) {
    TransactionLists lists;
    ModbusTransaction t[kCyclicCapacity + 1];
    ASSERT_TRUE(lists.addCyclic(&t[0]));
    EXPECT_FALSE(lists.addCyclic(&t[0]));
    // Removal makes the same transaction acceptable again, which the loop below relies on when it
    // starts with t[0]. A second removal finds nothing and returns false.
    EXPECT_TRUE(lists.removeCyclic(&t[0]));
    EXPECT_EQ(lists.cyclicCount(), 0);
    EXPECT_FALSE(lists.removeCyclic(&t[0]));
    for (int i = 0; i < kCyclicCapacity; ++i)
        ASSERT_TRUE(lists.addCyclic(&t[i])) << i;
    EXPECT_FALSE(lists.addCyclic(&t[kCyclicCapacity]));
    EXPECT_FALSE(lists.addCyclic(nullptr));
    // Removing a transaction that was never listed is refused and must leave the count at its full
    // value.
    EXPECT_FALSE(lists.removeCyclic(&t[kCyclicCapacity]));
    EXPECT_EQ(lists.cyclicCount(), kCyclicCapacity);
}

TEST(TransactionLists, CursorRestartsAtTheFrontWhenEntriesAreRemoved) {
    TransactionLists lists;
    ModbusTransaction a, b, c;
    lists.addCyclic(&a);
    lists.addCyclic(&b);
    lists.addCyclic(&c);
    EXPECT_EQ(runOne(lists), &a);
    EXPECT_EQ(runOne(lists), &b); // cursor now at 2
    lists.removeCyclic(&c);
    EXPECT_EQ(runOne(lists), &a); // 2 is past the end: start at 0
    EXPECT_EQ(runOne(lists), &b);
    lists.removeCyclic(&a); // later entries move up; cursor 0 -> b
    EXPECT_EQ(runOne(lists), &b);
}

// The chosen transaction is taken off the list between choose() and requestSent(), so the exchange
// finishes against an empty list. The steps must complete in their usual order, leave the lists
// idle and keep the cursor usable.
TEST(TransactionLists, EmptyingTheListDuringATransferNeitherStepsNorBreaksTheCursor) {
    TransactionLists lists;
    ModbusTransaction a, b;
    lists.addCyclic(&a);
    const auto choice = lists.choose();
    ASSERT_EQ(choice.transaction, &a);
    lists.removeCyclic(&a); // while its request is on its way
    lists.requestSent(choice.state, true);
    lists.setState(SchedulerState::AwaitReply);
    lists.transactionFinished();
    EXPECT_EQ(runOne(lists), nullptr);
    lists.addCyclic(&b);
    // An entry added to the emptied list sits at index 0 and is picked at the first attempt, so
    // the cursor did not move past it during the orphaned exchange.
    EXPECT_EQ(runOne(lists), &b);
}

// A one-shot is pending in two phases: first as a queue entry, then as the current transaction. A
// null pointer and a transaction that was never queued are not pending.
TEST(TransactionLists, PendingFromQueueingUntilTheTransactionFinishes) {
    TransactionLists lists;
    ModbusTransaction t, other;
    EXPECT_FALSE(lists.isPending(&t));
    EXPECT_FALSE(lists.isPending(nullptr));
    lists.enqueueOneShot(&t);
    EXPECT_TRUE(lists.isPending(&t));
    const auto choice = lists.choose();
    lists.requestSent(choice.state, true); // left the queue
    // From here on the queue no longer holds t, so isPending() can be true only because t is
    // current.
    EXPECT_EQ(lists.oneShotCount(), 0);
    EXPECT_TRUE(lists.isPending(&t)); // still current
    EXPECT_FALSE(lists.isPending(&other));
    lists.setState(SchedulerState::AwaitReply);
    lists.transactionFinished();
    EXPECT_FALSE(lists.isPending(&t));
}

TEST(TransactionLists, ATransactionExpectingNoReplyEndsWhenSent) {
    TransactionLists lists;
    ModbusTransaction t;
    lists.enqueueOneShot(&t);
    const auto choice = lists.choose();
    // No reply is expected, so requestSent() itself ends the transaction and returns the state to
    // Idle; neither AwaitReply nor transactionFinished() is involved.
    lists.requestSent(choice.state, false);
    EXPECT_FALSE(lists.isPending(&t));
    EXPECT_EQ(lists.state(), SchedulerState::Idle);
}

TEST(TransactionLists, ClosingClearsStateAndCurrentButKeepsEntries) {
    TransactionLists lists;
    ModbusTransaction cyclic, queued;
    lists.setPortOpen(true);
    lists.addCyclic(&cyclic);
    // Makes the cyclic entry current, so that closing has an unfinished choice to drop.
    lists.choose();
    lists.enqueueOneShot(&queued);
    lists.setPortOpen(false);
    EXPECT_EQ(lists.state(), SchedulerState::Idle);
    EXPECT_EQ(lists.current(), nullptr);
    EXPECT_EQ(lists.cyclicCount(), 1);
    EXPECT_TRUE(lists.isPending(&queued));
    lists.waitUntilNotPending(&queued, {}, 10); // closed: returns instead of hanging
    // The lists choose even while the port is marked closed; holding back traffic is not their
    // task.
    EXPECT_EQ(runOne(lists), &queued);          // queued while closed, goes first
}
} // namespace
