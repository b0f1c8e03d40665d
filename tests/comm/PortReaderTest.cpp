// How the reader finds the end of a reply on a real pseudo-terminal: replies
// interrupted by pauses, floods, oversized bursts, stopping mid-reply and a
// line that goes away.
#include "DescriptorLimit.h"
#include "PortFixture.h"
#include "comm/ModbusFrames.h"
#include "platform/EventWait.h"

#include <atomic>
#include <poll.h>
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

// The peer answers in two parts with a pause between them; the first part
// reaches the line before the reader starts collecting (12 ms after the
// request), the second after the pause.
TEST_F(PortFixture, AReplyInterruptedByAPauseIsReadWholeWhileThePauseStaysWithinFortyMilliseconds) {
    const Bytes state = replyTo({0x01, 0x40});
    const Bytes exception = withCrc({0x01, 0xC0, 0x02});
    struct Case {
        const char* what;
        Bytes reply;
        std::size_t firstPart;
        int pauseMs;
        Outcome outcome;
        std::size_t collected;
    } cases[] = {
        {"in one piece", state, state.size(), 0, Outcome::Reply, 36},
        {"30 ms after 10 bytes", state, 10, 30, Outcome::Reply, 36},
        {"30 ms after the address", state, 1, 30, Outcome::Reply, 36},
        {"an exception reply, 30 ms after 3 bytes", exception, 3, 30, Outcome::BadReply, 5},
        {"150 ms after 10 bytes: split", state, 10, 150, Outcome::BadReply, 10},
    };
    ASSERT_TRUE(port.openPort());
    for (const Case& c : cases) {
        log().clear();
        peer.serve([&](const Bytes&, PtyPeer& p) {
            p.send(Bytes(c.reply.begin(), c.reply.begin() + static_cast<long>(c.firstPart)));
            std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
            p.send(Bytes(c.reply.begin() + static_cast<long>(c.firstPart), c.reply.end()));
        });
        ModbusTransaction read;
        makeRecordedTransaction(read, 1, TransactionKind::ReadState);
        ASSERT_TRUE(port.enqueueOneShot(&read));
        port.waitUntilNotPending(&read);
        peer.stopServing(); // the second part is on the line now
        const auto finished = log().finished();
        ASSERT_EQ(finished.size(), 1u) << c.what;
        EXPECT_EQ(finished[0].outcome, c.outcome) << c.what;
        EXPECT_EQ(finished[0].reply, Bytes(c.reply.begin(), c.reply.begin() + static_cast<long>(c.collected)))
            << c.what;
    }

    // The tail of the split reply answers nothing: the next request drops it.
    log().clear();
    peer.serve(answerAll);
    ModbusTransaction next;
    makeRecordedTransaction(next, 2, TransactionKind::ReadState);
    ASSERT_TRUE(port.enqueueOneShot(&next));
    port.waitUntilNotPending(&next);
    const auto finished = log().finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].outcome, Outcome::Reply);
    EXPECT_EQ(finished[0].reply, state);
}

PtyPeer* stalePeer = nullptr;

// Prepares a ReadParameter request and, before it goes out, puts a
// well-formed reply to it on the line (a late reply to an earlier request
// looks exactly like that).
void prepareAfterStaleReply(std::uint32_t, ModbusTransaction& t) {
    fillRequest(t, 1, t.request[3], 0);
    stalePeer->send(replyTo(Bytes(t.request, t.request + t.requestLength), 0x77));
    pollfd waiting{stalePeer->slaveFd(), POLLIN, 0}; // the peer's descriptor sees the line's input
    ASSERT_EQ(poll(&waiting, 1, 2000), 1);
}

TEST_F(PortFixture, InputWaitingWhenARequestGoesOutAnswersNothing) {
    stalePeer = &peer;
    peer.serve([](const Bytes& request, PtyPeer& p) {
        if (request[3] == 1)
            p.send(replyTo(request, 0x11));
    });
    ModbusTransaction answered, unanswered;
    makeRecordedTransaction(answered, 1, TransactionKind::ReadParameter, 1);
    makeRecordedTransaction(unanswered, 2, TransactionKind::ReadParameter, 2);
    unanswered.prepare = prepareAfterStaleReply;
    ASSERT_TRUE(port.enqueueOneShot(&answered));
    ASSERT_TRUE(port.enqueueOneShot(&unanswered));
    ASSERT_TRUE(port.openPort());
    port.waitUntilNotPending(&unanswered);

    const auto finished = log().finished();
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[0].outcome, Outcome::Reply);
    EXPECT_EQ(finished[0].reply, replyTo(peer.requests()[0], 0x11));
    EXPECT_EQ(finished[1].outcome, Outcome::NoReply) << "the waiting reply was taken for this request's";
    EXPECT_TRUE(finished[1].reply.empty());
}

// A relay answering 45 ms late: its reply comes after the next request
// would have gone out, so only waiting for a quiet line keeps it from
// answering that request.
TEST_F(PortFixture, AReplyLaterThanItsWindowNeverAnswersTheNextRequest) {
    peer.serve([](const Bytes& request, PtyPeer& p) {
        if (request[3] != 3)
            std::this_thread::sleep_for(45ms);
        p.send(replyTo(request, request[3]));
    });
    ModbusTransaction reads[3];
    for (int i = 0; i < 3; ++i) {
        makeRecordedTransaction(reads[i], 1 + i, TransactionKind::ReadParameter, static_cast<std::uint8_t>(1 + i));
        ASSERT_TRUE(port.enqueueOneShot(&reads[i]));
    }
    ASSERT_TRUE(port.openPort());
    port.waitUntilNotPending(&reads[2]);

    const auto finished = log().finished();
    ASSERT_EQ(finished.size(), 3u);
    EXPECT_EQ(finished[0].outcome, Outcome::NoReply);
    EXPECT_EQ(finished[1].outcome, Outcome::NoReply) << "the first request's late reply was taken for the second's";
    EXPECT_EQ(finished[2].outcome, Outcome::Reply);
    EXPECT_EQ(finished[2].reply, replyTo(peer.requests()[2], 3));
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

TEST_F(PortFixture, WaitsThatFailDoNotMakeTheWorkersSpinAndTheyRecover) {
    peer.serve(answerAll);
    ModbusTransaction state;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    port.addCyclic(&state);
    ASSERT_TRUE(port.openPort());
    ASSERT_TRUE(log().waitForFinished(2));

    const double cpuBefore = processCpuMs();
    const auto start = WaitClock::now();
    {
        DescriptorLimit limit(0); // every ppoll of the workers fails now
        ASSERT_TRUE(limit.applied());
        std::this_thread::sleep_for(300ms);
    }
    const double wallMs = msSince(start);
    const double cpuMs = processCpuMs() - cpuBefore;
    // Three workers retrying a failed wait at once would each keep a core busy.
    EXPECT_LT(cpuMs, 0.5 * wallMs) << cpuMs << " ms CPU in " << wallMs << " ms";

    const std::size_t before = log().finished().size();
    ASSERT_TRUE(log().waitForFinished(before + 2));
    EXPECT_EQ(log().finished().back().outcome, Outcome::Reply);
    const auto closing = WaitClock::now();
    port.closePort();
    EXPECT_LT(msSince(closing), 900.0);
}
} // namespace
