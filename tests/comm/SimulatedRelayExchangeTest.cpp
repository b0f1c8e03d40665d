// The port against the simulated relay: the device's own answers, with and
// without the pacing of a real line.
#include "PortFixture.h"
#include "comm/ModbusFrames.h"
#include "comm/PortContext.h"
#include "sim/SimulatedRelay.h"

#include <mutex>
#include <vector>

namespace {
class RelayExchange : public ::testing::TestWithParam<bool> { // wire time on or off
protected:
    void SetUp() override {
        SimOptions options;
        // Paced at 38400 baud: every byte still arrives on its own, and a
        // reply is short enough that a stall of a loaded machine rarely
        // falls inside it.
        options.baud = GetParam() ? 38400 : 9600;
        options.wireTime = GetParam();
        relay = std::make_unique<SimulatedRelay>(options);
        ASSERT_TRUE(relay->startPty()) << relay->lastError();
        port.setDevicePath(relay->ptyPath());
        OutcomeLog::instance().clear();
    }
    void TearDown() override {
        port.closePort();
        relay.reset();
    }

    ScopedScriptedPrompts prompts;
    SerialPort port{1, 2};
    std::unique_ptr<SimulatedRelay> relay;
};

TEST_P(RelayExchange, PollsStateAndAnalogAndRoundTripsAParameter) {
    relay->setStateByte(0, 0x5A);
    relay->setAnalogValue(31, -2);
    ModbusTransaction state, analog, write, read;
    makeRecordedTransaction(state, 1, TransactionKind::ReadState);
    makeRecordedTransaction(analog, 2, TransactionKind::ReadAnalogValues);
    makeRecordedTransaction(write, 3, TransactionKind::WriteParameter, 0x20);
    makeRecordedTransaction(read, 4, TransactionKind::ReadParameter, 0x20);
    write.request[8] = 7;
    port.addCyclic(&state);
    port.addCyclic(&analog);
    port.enqueueOneShot(&write);
    port.enqueueOneShot(&read);
    ASSERT_TRUE(port.openPort());
    ASSERT_TRUE(OutcomeLog::instance().waitForFinished(6));
    port.closePort();

    const auto finished = OutcomeLog::instance().finished();
    const int expectedOrder[] = {3, 4, 1, 2, 1, 2};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(finished[i].device, expectedOrder[i]) << i;
        ASSERT_EQ(finished[i].outcome, Outcome::Reply) << i;
    }
    EXPECT_EQ(relay->parameter(0x20), 7);
    EXPECT_EQ(finished[1].reply[4], 7);
    EXPECT_EQ(finished[2].reply[2], 0x5A);
    EXPECT_EQ(finished[3].reply[64], 0xFF);
    EXPECT_EQ(finished[3].reply[65], 0xFE);
}

// When each request went out and how each reply came back, in order.
struct ExchangeTimes {
    std::mutex lock;
    std::vector<double> handedOverMs;
    std::vector<ReplyTiming> replies;
};

double steadyMs(std::chrono::steady_clock::time_point at) {
    return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
}

// Whether the line kept to what the reader must cope with: the first byte
// within the reader's window (hand-over 4 ms, reply delay 8 ms, then 4 ms for
// a first byte) and no pause of 40 ms or more inside the reply.
bool withinReaderLimits(double handedOverMs, const ReplyTiming& reply) {
    return steadyMs(reply.firstByteWritten) - handedOverMs < kWriterHandOverMs + kReplyDelayMs + kReplySilenceMs &&
           reply.longestPause < std::chrono::milliseconds(kPartialReplySilenceMs);
}

// A relay behind a converter that pauses in the middle of each reply, at
// the pace of a real 9600 baud line: every reply still arrives whole. A reply
// the loaded machine itself held past the reader's limits (the simulator's
// thread stalled) proves nothing either way, so such a run is made again.
TEST(RelayExchangeSplit, RepliesPausedUpToThirtyMillisecondsMidwayArriveWhole) {
    for (int splitMs : {10, 30}) {
        bool undisturbed = false;
        for (int attempt = 1; attempt <= 5 && !undisturbed; ++attempt) {
            SimOptions options;
            options.wireTime = true;
            options.splitMs = splitMs;
            SimulatedRelay relay(options);
            ExchangeTimes times;
            relay.setReplyObserver([&](const ReplyTiming& reply) {
                std::lock_guard<std::mutex> hold(times.lock);
                times.replies.push_back(reply);
            });
            ASSERT_TRUE(relay.startPty()) << relay.lastError();
            relay.setParameter(0x20, 0x5C);
            relay.setAnalogValue(31, -2);
            ScopedScriptedPrompts prompts;
            SerialPort port(1, 0);
            port.setDevicePath(relay.ptyPath());
            port.setTraceSink([&](const PortTraceEvent& event) {
                if (event.kind != PortTraceKind::RequestSent)
                    return;
                std::lock_guard<std::mutex> hold(times.lock);
                times.handedOverMs.push_back(event.timeMs);
            });
            OutcomeLog::instance().clear();
            ModbusTransaction read, state, analog;
            makeRecordedTransaction(read, 1, TransactionKind::ReadParameter, 0x20);
            makeRecordedTransaction(state, 2, TransactionKind::ReadState);
            makeRecordedTransaction(analog, 3, TransactionKind::ReadAnalogValues);
            port.enqueueOneShot(&read);
            port.addCyclic(&state);
            port.addCyclic(&analog);
            ASSERT_TRUE(port.openPort());
            ASSERT_TRUE(OutcomeLog::instance().waitForFinished(5));
            port.closePort();
            relay.stop();

            const auto finished = OutcomeLog::instance().finished();
            undisturbed = true;
            for (std::size_t i = 0; i < 5; ++i) {
                if (i < times.replies.size() && withinReaderLimits(times.handedOverMs.at(i), times.replies[i]))
                    ASSERT_EQ(finished[i].outcome, Outcome::Reply)
                        << splitMs << " ms, attempt " << attempt << ", transaction " << i;
                else
                    undisturbed = false;
            }
            if (undisturbed) {
                EXPECT_EQ(finished[0].reply[4], 0x5C);
                EXPECT_EQ(finished[2].reply.size(), 68u);
                EXPECT_EQ(finished[2].reply[65], 0xFE);
            }
        }
        EXPECT_TRUE(undisturbed) << splitMs << " ms: in every run the machine held a reply past the reader's limits";
    }
}

INSTANTIATE_TEST_SUITE_P(WireTime, RelayExchange, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "Paced" : "Instant"; });
} // namespace
