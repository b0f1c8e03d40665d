// How the reader finds the end of a reply on a real pseudo-terminal: split
// replies, floods, oversized bursts, stopping mid-reply and a line that
// goes away.
#include "PortFixture.h"
#include "comm/ModbusFrames.h"
#include "platform/EventWait.h"

#include <atomic>
#include <sys/resource.h>
#include <thread>

namespace {
using namespace std::chrono_literals;

double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double msSince(WaitClock::time_point start) {
    return std::chrono::duration<double, std::milli>(WaitClock::now() - start).count();
}

TEST_F(PortFixture, AReplyInterruptedForMoreThanFourMillisecondsIsSplitAcrossTwoTransactions) {
    std::atomic<int> served{0};
    peer.serve([&](const Bytes& request, PtyPeer& p) {
        const Bytes reply = replyTo(request);
        if (served++ == 0) {
            // The reader starts collecting 12 ms after the request: the gap
            // begins before that and ends long after its 4 ms of silence.
            p.send(Bytes(reply.begin(), reply.begin() + 10));
            std::this_thread::sleep_for(30ms);
            p.send(Bytes(reply.begin() + 10, reply.end()));
        } else {
            p.send(reply);
        }
    });
    ModbusTransaction state;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    port.addCyclic(&state);
    ASSERT_TRUE(port.openPort());
    ASSERT_TRUE(log().waitForFinished(3));
    port.closePort();

    const auto finished = log().finished();
    const Bytes full = replyTo({0x01, 0x40});
    EXPECT_EQ(finished[0].outcome, Outcome::BadReply);
    EXPECT_EQ(finished[0].reply, Bytes(full.begin(), full.begin() + 10));
    // Nothing was flushed: the rest leads the next reply.
    EXPECT_EQ(finished[1].outcome, Outcome::BadReply);
    ASSERT_GE(finished[1].reply.size(), 26u);
    EXPECT_EQ(Bytes(finished[1].reply.begin(), finished[1].reply.begin() + 26), Bytes(full.begin() + 10, full.end()));
    EXPECT_EQ(finished[2].outcome, Outcome::Reply);
}

TEST_F(PortFixture, NothingIsStoredPastTheReplyBufferAndTheSurplusIsDropped) {
    std::atomic<int> served{0};
    peer.serve([&](const Bytes& request, PtyPeer& p) {
        if (served++ == 0)
            p.send(Bytes(700, 0x55));
        else
            p.send(replyTo(request));
    });
    ModbusTransaction state;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    state.reply[kFrameCapacity - 1] = 0; // the last byte that may be written
    port.addCyclic(&state);
    ASSERT_TRUE(port.openPort());
    ASSERT_TRUE(log().waitForFinished(2));
    port.closePort();
    const auto finished = log().finished();
    EXPECT_EQ(finished[0].outcome, Outcome::BadReply);
    EXPECT_EQ(finished[0].reply, Bytes(kFrameCapacity, 0x55));
    EXPECT_EQ(finished[1].outcome, Outcome::Reply);
}

TEST_F(PortFixture, ClosingWhileTheReaderCollectsEndsItAtOnce) {
    std::atomic<bool> flooding{true};
    std::atomic<bool> started{false};
    peer.serve([&](const Bytes&, PtyPeer& p) {
        started = true;
        const auto until = WaitClock::now() + 3s;
        // Bursts far apart less than the 4 ms end-of-reply silence, even on a
        // loaded machine.
        while (flooding && WaitClock::now() < until) {
            p.send(Bytes(32, 0x01));
            std::this_thread::sleep_for(200us);
        }
    });
    ModbusTransaction state;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    port.addCyclic(&state);
    ASSERT_TRUE(port.openPort());
    while (!started)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms); // the reader is inside the never-ending reply
    // A loaded machine may pause the flood for longer than 4 ms: the reply
    // then ends there and a new one is collected. Only what was in progress
    // at the close matters.
    const std::size_t finishedBefore = log().finished().size();
    const auto start = WaitClock::now();
    port.closePort();
    const double closeMs = msSince(start);
    flooding = false;
    // A reader deaf to its stop event would end only with the flood, after 3 s,
    // and closePort would have had to retry after 1 s.
    EXPECT_LT(closeMs, 900.0);
    EXPECT_EQ(log().finished().size(), finishedBefore); // abandoned without a callback
}

TEST_F(PortFixture, ALineThatGoesAwayEndsEachTransactionAsNoReplyWithoutSpinning) {
    peer.serve(answerAll);
    ModbusTransaction state, analog;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    makeRecordedTransaction(analog, 2, TransactionKind::ReadAnalogValues);
    port.addCyclic(&state);
    port.addCyclic(&analog);
    ASSERT_TRUE(port.openPort());
    ASSERT_TRUE(log().waitForFinished(2));

    peer.closeMaster(); // hang-up under the open port
    const std::size_t before = log().finished().size();
    const double cpuBefore = processCpuMs();
    const auto start = WaitClock::now();
    ASSERT_TRUE(log().waitForFinished(before + 6));
    std::this_thread::sleep_for(200ms);
    const double wallMs = msSince(start);
    const double cpuMs = processCpuMs() - cpuBefore;
    // Six exchanges take at least 6 x 36 ms; a thread spinning on the hung-up
    // line would burn a whole core all that time.
    EXPECT_LT(cpuMs, 0.25 * wallMs) << cpuMs << " ms CPU in " << wallMs << " ms";

    const auto finished = log().finished();
    for (std::size_t i = before + 1; i < finished.size(); ++i)
        EXPECT_EQ(finished[i].outcome, Outcome::NoReply) << i;
    const auto closing = WaitClock::now();
    port.closePort();
    EXPECT_LT(msSince(closing), 900.0);
}
} // namespace
