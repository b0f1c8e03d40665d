// The scheduler over a real pseudo-terminal: order of traffic, callbacks,
// the pending window and the trace.
#include "PortFixture.h"
#include "comm/ModbusFrames.h"
#include "platform/Clock.h"

#include <atomic>

namespace {
// Keeps the order of the records, so a whole sequence of exchanges can be compared as one list of
// device numbers.
std::vector<int> devicesOf(const std::vector<OutcomeRecord>& records) {
    std::vector<int> devices;
    for (const OutcomeRecord& record : records)
        devices.push_back(record.device);
    return devices;
}

TEST_F(PortFixture, CyclicEntriesAlternateAndEachReplyIsReported) {
    peer.serve(answerAll);
    ModbusTransaction state, analog;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    makeRecordedTransaction(analog, 2, TransactionKind::ReadAnalogValues);
    // Both entries are listed before the port opens, which fixes the order of the first polls.
    ASSERT_TRUE(port.addCyclic(&state));
    ASSERT_TRUE(port.addCyclic(&analog));
    ASSERT_TRUE(port.openPort());
    // Polling goes on until closePort(), so more than four transactions may have finished by then.
    // That is why only the first four are compared, and why the request count is checked as a
    // minimum.
    ASSERT_TRUE(log().waitForFinished(4));
    port.closePort();

    const auto finished = log().finished();
    EXPECT_EQ(devicesOf({finished.begin(), finished.begin() + 4}), (std::vector<int>{1, 2, 1, 2}));
    for (const OutcomeRecord& record : finished) {
        EXPECT_EQ(record.outcome, Outcome::Reply);
        // Device 1 reads the state and gets 36 bytes; device 2 reads the analog values and gets
        // 68.
        EXPECT_EQ(record.reply.size(), record.device == 1 ? 36u : 68u);
    }
    const auto requests = peer.requests();
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(requests[0], (Bytes{0x01, 0x40, 0x01, 0xD0}));
    EXPECT_EQ(requests[1], (Bytes{0x01, 0x42, 0x80, 0x11}));
}

TEST_F(PortFixture, CallbacksRunInOrderAndPrepareFillsTheRequestSent) {
    // Byte 3 of a read request is the low byte of the parameter number, and it selects the
    // behaviour: 1 gets a good reply, 2 a reply with a damaged last byte, 3 none at all.
    peer.serve([](const Bytes& request, PtyPeer& p) {
        Bytes reply = replyTo(request);
        if (request[3] == 0x02)
            reply.back() ^= 0xFF; // corrupt the CRC
        if (request[3] != 0x03)
            p.send(reply);
    });
    ModbusTransaction reads[3];
    for (int i = 0; i < 3; ++i) {
        // Device numbers 10 to 12 only label the records. The parameter numbers 1 to 3 are what
        // the peer sees and reacts to.
        makeRecordedTransaction(reads[i], 10 + i, TransactionKind::ReadParameter, static_cast<std::uint8_t>(i + 1));
        ASSERT_TRUE(port.enqueueOneShot(&reads[i]));
    }
    ASSERT_TRUE(port.openPort());
    ASSERT_TRUE(log().waitForFinished(3));

    const auto records = log().records();
    // Each transaction leaves two records, Prepared and then its outcome, so three transactions
    // make six.
    ASSERT_EQ(records.size(), 6u);
    const Outcome expected[] = {Outcome::Prepared, Outcome::Reply,    Outcome::Prepared,
                                Outcome::BadReply, Outcome::Prepared, Outcome::NoReply};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].outcome, expected[i]) << i;
        // Integer division pairs the records: 0 and 1 belong to device 10, 2 and 3 to device 11, 4
        // and 5 to device 12. A callback of one transaction between those of another would break
        // this pattern.
        EXPECT_EQ(records[i].device, 10 + static_cast<int>(i / 2)) << i;
    }
    // Record 5 is the NoReply outcome of parameter 3, which has no bytes to hand over.
    EXPECT_TRUE(records[5].reply.empty());
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The expected frame is written without its checksum, which withCrc() appends. Parameter 1
    // appears as 00 01 in bytes 2 and 3.
    EXPECT_EQ(requests[0], withCrc({0x01, 0x03, 0x00, 0x01, 0x00, 0x01}));
    EXPECT_EQ(requests[2][3], 0x03);
}

TEST_F(PortFixture, AOneShotQueuedDuringACyclicExchangeGoesBeforeTheNextCyclicEntry) {
    ModbusTransaction state, analog, write;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    makeRecordedTransaction(analog, 2, TransactionKind::ReadAnalogValues);
    makeRecordedTransaction(write, 3, TransactionKind::WriteParameter, 0x20);
    std::atomic<bool> queued{false};
    peer.serve([&](const Bytes& request, PtyPeer& p) {
        // exchange() returns the old value, so only the first request queues the write. Queueing
        // it again on later requests would change the order checked below.
        if (!queued.exchange(true)) {
            EXPECT_TRUE(port.enqueueOneShot(&write)); // while the state poll awaits its reply
        }
        // The reply goes out only after the write is queued, so the state exchange cannot finish
        // before the write is waiting.
        p.send(replyTo(request));
    });
    port.addCyclic(&state);
    port.addCyclic(&analog);
    ASSERT_TRUE(port.openPort());
    ASSERT_TRUE(log().waitForFinished(4));
    port.closePort();
    const auto finished = log().finished();
    // State runs first (1), the queued write overtakes (3), analog still gets its turn (2), and
    // the rotation returns to state (1).
    EXPECT_EQ(devicesOf({finished.begin(), finished.begin() + 4}), (std::vector<int>{1, 3, 2, 1}));
}

TEST_F(PortFixture, OneShotsQueuedWhileClosedGoFirstInOrderAndTheSeventeenthIsRefused) {
    peer.serve(answerAll);
    ModbusTransaction state;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    port.addCyclic(&state);
    ModbusTransaction reads[17];
    for (int i = 0; i < 17; ++i) {
        makeRecordedTransaction(reads[i], 20 + i, TransactionKind::ReadParameter, static_cast<std::uint8_t>(i));
        // The port is closed, so nothing drains the queue while it fills: indices 0 to 15 fit and
        // index 16, device 36, is refused.
        EXPECT_EQ(port.enqueueOneShot(&reads[i]), i < 16) << i;
    }
    ASSERT_TRUE(port.openPort());
    // Sixteen one-shots plus the first poll of the cyclic entry make seventeen.
    ASSERT_TRUE(log().waitForFinished(17));
    port.closePort();
    const auto requests = peer.requests();
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(requests[i].size(), 8u) << i;
        // Each read carries its own index as parameter number, so byte 3 shows the order in which
        // the requests reached the line.
        EXPECT_EQ(requests[i][3], i) << i;
    }
    // Byte 1 is the function code; 0x40 marks the state poll, which had to wait until the queue
    // was empty.
    EXPECT_EQ(requests[16][1], 0x40);
    for (const OutcomeRecord& record : log().finished())
        EXPECT_NE(record.device, 36); // the refused one never ran
}

TEST_F(PortFixture, AOneShotStaysPendingUntilTwentyMillisecondsAfterItsOutcome) {
    // Parameter 1 is answered, parameter 2 is not.
    peer.serve([](const Bytes& request, PtyPeer& p) {
        if (request[3] == 1)
            p.send(replyTo(request));
    });
    ASSERT_TRUE(port.openPort());
    for (std::uint8_t number : {1, 2}) {
        // Drops the previous round's records, so that exactly one finished record is expected
        // below.
        log().clear();
        // The transaction lives only for this pass of the loop, so the wait below must not return
        // while the port still uses it.
        ModbusTransaction read;
        makeRecordedTransaction(read, 5, TransactionKind::ReadParameter, number);
        ASSERT_TRUE(port.enqueueOneShot(&read));
        EXPECT_TRUE(port.isPending(&read));
        int pumped = 0;
        // The wait calls the pump while it blocks. At least one call is required, since a caller
        // may depend on it to keep other work going.
        port.waitUntilNotPending(
            &read, [&] { ++pumped; }, 2);
        // Read straight after the wait returns, so that the difference from the record's time
        // covers the whole pending window.
        const double released = monotonicMillisPrecise();
        EXPECT_FALSE(port.isPending(&read));
        EXPECT_GT(pumped, 0);

        const auto finished = log().finished(); // callbacks have run by now
        ASSERT_EQ(finished.size(), 1u) << int(number);
        EXPECT_EQ(finished[0].outcome, number == 1 ? Outcome::Reply : Outcome::NoReply);
        // The transaction still counts as pending inside its own outcome callback, so code called
        // from there must not treat it as released.
        EXPECT_TRUE(finished[0].pendingDuringCallback);
        // An outcome recorded at 100.0 ms must not be released before 120.0 ms, whether it was a
        // reply or silence.
        EXPECT_GE(released - finished[0].timeMs, 20.0) << int(number);
    }
}

TEST_F(PortFixture, AWaitWithoutPumpEndsWithTheTransactionOrWithClose) {
    ModbusTransaction read, never;
    makeRecordedTransaction(read, 5, TransactionKind::ReadParameter, 9);
    makeRecordedTransaction(never, 6, TransactionKind::ReadParameter, 9);
    ASSERT_TRUE(port.openPort());
    port.enqueueOneShot(&read);
    port.waitUntilNotPending(&read);
    // No reply handler is installed, so only the number of outcomes is checked and not their kind.
    EXPECT_EQ(log().finished().size(), 1u);

    port.closePort();
    // A closed port still accepts the entry. The wait then returns because of the closed state,
    // and the entry stays pending.
    port.enqueueOneShot(&never);
    port.waitUntilNotPending(&never); // closed: nothing would ever send it
    EXPECT_TRUE(port.isPending(&never));
}

TEST_F(PortFixture, TraceShowsEachRequestAndItsReplyOrSilence) {
    peer.serve([](const Bytes& request, PtyPeer& p) {
        // State polls are answered and analog polls are not, so one round of the cyclic list shows
        // both endings in the trace.
        if (request[1] == 0x40)
            p.send(replyTo(request));
    });
    struct Seen {
        PortTraceKind kind;
        Bytes bytes;
        double timeMs;
    };
    std::mutex lock;
    std::vector<Seen> seen;
    port.setTraceSink([&](const PortTraceEvent& event) {
        // Guards the vector between this callback and the checks at the end of the test.
        std::lock_guard guard(lock);
        // The event gives its bytes as pointer and length, so they are copied here to be kept
        // beyond the callback.
        seen.push_back({event.kind, Bytes(event.bytes, event.bytes + event.length), event.timeMs});
    });
    ModbusTransaction state, analog;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    makeRecordedTransaction(analog, 2, TransactionKind::ReadAnalogValues);
    port.addCyclic(&state);
    port.addCyclic(&analog);
    ASSERT_TRUE(port.openPort());
    ASSERT_TRUE(log().waitForFinished(2));
    port.closePort();

    std::lock_guard guard(lock);
    // Two finished transactions make at least four events: request and reply, then request and
    // silence.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0].kind, PortTraceKind::RequestSent);
    EXPECT_EQ(seen[0].bytes, (Bytes{0x01, 0x40, 0x01, 0xD0}));
    EXPECT_EQ(seen[1].kind, PortTraceKind::ReplyCollected);
    // The traced reply must equal the complete frame the peer sent for this request, not a part of
    // it.
    EXPECT_EQ(seen[1].bytes, replyTo(seen[0].bytes));
    EXPECT_EQ(seen[2].kind, PortTraceKind::RequestSent);
    EXPECT_EQ(seen[3].kind, PortTraceKind::Silence);
    // Silence is an event of its own with no bytes, so a reader of the trace can tell it from a
    // missing entry.
    EXPECT_TRUE(seen[3].bytes.empty());
    EXPECT_LT(seen[0].timeMs, seen[1].timeMs);
}
} // namespace
