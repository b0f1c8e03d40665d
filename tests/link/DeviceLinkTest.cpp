// The link operations against a simulated relay on a real pseudo-terminal,
// and the link health they count.
#include "LinkFixture.h"
#include "platform/Clock.h"

#include <atomic>
#include <mutex>

namespace {
std::vector<int> readableNumbers() {
    std::vector<int> numbers;
    for (int number = 0; number < kParameterCount; ++number)
        if (catalogueRow(numberToRow[number]).maximum != 0)
            numbers.push_back(number);
    return numbers;
}

class DeviceLink : public ::testing::Test {
protected:
    void start(SimOptions options = fastRelay(), int speedIndex = 4) {
        relay = std::make_unique<SimulatedRelay>(options);
        ASSERT_TRUE(relay->startPty()) << relay->lastError();
        ASSERT_TRUE(connectToRelay(record, *relay, speedIndex));
    }

    ScopedScriptedPrompts prompts;
    MemoryProfile profile;
    CZELTConfigurationDoc document{profile};
    DeviceRecord& record = document.devices[0];
    std::unique_ptr<SimulatedRelay> relay;
};

TEST_F(DeviceLink, FullReadCopiesTheRelaysMemoryInNumberOrder) {
    start();
    for (int number : readableNumbers())
        relay->setParameter(number, static_cast<std::uint8_t>(number * 7 + 3));
    RecordingProgress progress(record);
    ASSERT_TRUE(record.readAllParameters(&progress));

    EXPECT_EQ(progress.positions, readableNumbers());
    EXPECT_EQ(progress.positions.size(), 96u);
    EXPECT_GT(progress.pumps, 0);
    const DeviceValues values = record.values();
    for (int number : readableNumbers())
        EXPECT_EQ(values.parameter(number), relay->parameter(number)) << "parameter " << number;
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_EQ(values.linkState, 1);
}

TEST_F(DeviceLink, FullWriteMakesTheRelayHoldTheWritableRows) {
    start();
    std::array<std::uint8_t, kParameterCount> values{};
    for (int row = 0; row < kParameterCount; ++row)
        values[row] = static_cast<std::uint8_t>(200 - row);
    record.setParameterValues(values);
    const auto before = relay->parameterMemory();
    RecordingProgress progress(record);
    ASSERT_TRUE(record.writeAllParameters(&progress));

    EXPECT_EQ(progress.positions.size(), 105u);
    EXPECT_EQ(progress.positions.back(), 104);
    int written = 0;
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& descriptor = catalogueRow(row);
        const std::uint8_t expected = (descriptor.flags & BulkWriteFlag) ? values[row] : before[descriptor.number];
        written += (descriptor.flags & BulkWriteFlag) ? 1 : 0;
        EXPECT_EQ(relay->parameter(descriptor.number), expected) << "row " << row;
    }
    EXPECT_EQ(written, 94);
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(DeviceLink, FullWriteStartedWhileASingleWriteIsInFlightStillWritesTheFirstRow) {
    start();
    const auto memory = relay->parameterMemory();
    std::array<std::uint8_t, kParameterCount> byRow{};
    for (int row = 0; row < kParameterCount; ++row)
        byRow[row] = memory[catalogueRow(row).number];
    record.setParameterValues(byRow);
    record.setParameterValue(0, static_cast<std::uint8_t>(relay->parameter(0) + 1));
    ASSERT_TRUE(record.writeParameter(0x20, 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(10)); // its request is on the wire now
    ASSERT_TRUE(record.writeAllParameters(nullptr));
    EXPECT_EQ(relay->parameter(0), record.parameterValue(0));
    EXPECT_EQ(relay->parameter(0x20), 4);
}

TEST_F(DeviceLink, WriteWithoutReplyIsReportedByItsDecimalNumber) {
    SimOptions options = fastRelay();
    options.mutedParameters = {0x20};
    start(options);
    ASSERT_TRUE(record.writeAllParameters(nullptr));
    const auto messages = prompts.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Ошибка записи параметра П32");
    EXPECT_EQ(messages[0].caption, "Предупреждение");
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
}

TEST_F(DeviceLink, SilentRelayFailsTheReadAtP0DropsTheLinkAndRecovers) {
    start();
    relay->setSilent(true);
    RecordingProgress progress(record);
    ASSERT_TRUE(record.readAllParameters(&progress));

    const auto messages = prompts.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Ошибка считывания параметра П0");
    // Eleven reads without a reply have ended before the twelfth starts.
    ASSERT_GE(progress.linkStates.size(), 12u);
    EXPECT_EQ(progress.linkStates[11], 0);
    EXPECT_EQ(record.linkState(), 0);
    EXPECT_TRUE(record.isPortOpen());

    relay->setSilent(false);
    EXPECT_TRUE(waitFor([&] { return record.linkState() == 1; }));
    EXPECT_EQ(record.values().missedReplies, 0);
}

TEST_F(DeviceLink, RejectedRepliesStoreNothingAndFailTheTransfer) {
    SimOptions options = fastRelay();
    options.corruptProbability = 1.0;
    start(options);
    record.setParameterValue(numberToRow[0x30], 0xAB);
    ASSERT_TRUE(record.readAllParameters(nullptr));
    const DeviceValues values = record.values();
    EXPECT_EQ(values.parameter(0x30), 0xAB);
    EXPECT_EQ(values.parameterState(0x30), (ParameterState{ParameterStatus::ReadFailed, ParameterFailure::BadReply}));
    EXPECT_EQ(values.firstFailedParameter, 0);
    const auto messages = prompts.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Ошибка считывания параметра П0");
    EXPECT_EQ(values.missedReplies, 0); // the relay did answer
}

// Records the parameter number of every write request put on the line.
struct WriteLog {
    explicit WriteLog(DeviceRecord& record) {
        record.setTraceSink([this](const PortTraceEvent& event) {
            if (event.kind == PortTraceKind::RequestSent && event.length == 11 && event.bytes[1] == 0x10) {
                std::lock_guard guard(lock);
                numbers.push_back(event.bytes[3]);
            }
        });
    }
    std::vector<int> sent() {
        std::lock_guard guard(lock);
        return numbers;
    }
    std::mutex lock;
    std::vector<int> numbers;
};

TEST_F(DeviceLink, EditsMadeWhileDisconnectedAllReachTheRelayInOrder) {
    relay = std::make_unique<SimulatedRelay>(fastRelay());
    ASSERT_TRUE(relay->startPty());
    WriteLog log(record);
    ASSERT_TRUE(record.writeParameter(0x12, 7));
    ASSERT_TRUE(record.writeParameter(0x15, 9));
    ASSERT_TRUE(record.writeParameter(0x12, 8)); // the last value of 0x12 wins, in its first place
    EXPECT_EQ(record.values().parameterState(0x12).status, ParameterStatus::Edited);
    EXPECT_EQ(record.pendingWriteCount(), 2);
    ASSERT_TRUE(connectToRelay(record, *relay));
    record.waitUntilWriteDone();

    EXPECT_EQ(log.sent(), (std::vector<int>{0x12, 0x15}));
    EXPECT_EQ(relay->parameter(0x12), 8);
    EXPECT_EQ(relay->parameter(0x15), 9);
    const DeviceValues values = record.values();
    EXPECT_EQ(values.parameterState(0x12).status, ParameterStatus::Written);
    EXPECT_EQ(values.parameterState(0x15).status, ParameterStatus::Written);
    EXPECT_EQ(record.pendingWriteCount(), 0);
}

TEST_F(DeviceLink, EditsMadeWhileAWriteIsInFlightFollowIt) {
    start();
    WriteLog log(record);
    std::atomic<bool> armed{true};
    // Held on the scheduler thread after the first write's request is sent,
    // before its reply is collected: the edits below land meanwhile.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    record.setTraceSink([&](const PortTraceEvent& event) {
        if (event.kind != PortTraceKind::RequestSent || event.bytes[1] != 0x10 || !armed.exchange(false))
            return;
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(record.writeParameter(0x20, 3));
    ASSERT_TRUE(waitFor([&] { return held.load(); }));
    ASSERT_TRUE(record.writeParameter(0x21, 4));
    ASSERT_TRUE(record.writeParameter(0x20, 5)); // edited again while its first write is out
    release = true;
    ASSERT_TRUE(waitFor([&] { return record.pendingWriteCount() == 0; }));
    record.waitUntilWriteDone();

    EXPECT_EQ(relay->parameter(0x20), 5);
    EXPECT_EQ(relay->parameter(0x21), 4);
    EXPECT_EQ(relay->stats().requests[0x10], 3u);
    EXPECT_EQ(record.values().parameter(0x20), 5);
    EXPECT_EQ(record.values().parameterState(0x20).status, ParameterStatus::Written);
}

TEST_F(DeviceLink, AWriteWithoutReplyStaysMarkedAndTheNextEditStillGoes) {
    SimOptions options = fastRelay();
    options.mutedParameters = {0x20};
    start(options);
    ASSERT_TRUE(record.writeParameter(0x20, 3));
    ASSERT_TRUE(record.writeParameter(0x21, 4));
    ASSERT_TRUE(waitFor([&] { return record.pendingWriteCount() == 0; }));
    const DeviceValues values = record.values();
    EXPECT_EQ(values.parameterState(0x20), (ParameterState{ParameterStatus::WriteFailed, ParameterFailure::NoReply}));
    EXPECT_EQ(values.parameter(0x20), 3); // still shown, marked as not on the relay
    EXPECT_EQ(values.firstFailedParameter, 0x20);
    EXPECT_EQ(relay->parameter(0x21), 4);
}

// The port closed under a transfer ends it at once with the parameter in
// progress reported, and leaves nothing to be sent at the next connect.
TEST_F(DeviceLink, ABulkTransferStopsWhenItsPortCloses) {
    struct ClosingProgress : ProgressSink {
        ClosingProgress(DeviceRecord& r, int at) : record(r), closeAt(at) {}
        void setPosition(int position) override {
            positions.push_back(position);
            if (position == closeAt)
                closer = std::thread([this] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    record.closePort();
                });
        }
        DeviceRecord& record;
        int closeAt;
        std::vector<int> positions;
        std::thread closer;
    };
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        start();
        prompts.clear();
        ClosingProgress progress(record, 0x20);
        ASSERT_TRUE(write ? record.writeAllParameters(&progress) : record.readAllParameters(&progress));
        progress.closer.join();
        const int stop = progress.positions.back();
        EXPECT_LE(stop, 0x21);
        const auto messages = prompts.messages();
        ASSERT_EQ(messages.size(), 1u);
        const DeviceValues values = record.values();
        EXPECT_NE(values.firstFailedParameter, kNoFailedParameter);
        EXPECT_FALSE(record.isReadPending());
        EXPECT_FALSE(record.isWritePending());
        EXPECT_EQ(record.pendingWriteCount(), 0);
        ASSERT_TRUE(record.disconnect());
    }
}

TEST_F(DeviceLink, StatusesTellReadValuesFromOthersAndAConnectionStartsAfresh) {
    start();
    ASSERT_TRUE(record.readAllParameters(nullptr));
    const DeviceValues read = record.values();
    for (int row = 0; row < kParameterCount; ++row)
        EXPECT_EQ(read.parameterStates[row].status,
                  catalogueRow(row).maximum == 0 ? ParameterStatus::NotRead : ParameterStatus::Read)
            << "row " << row;
    ASSERT_TRUE(record.disconnect());
    ASSERT_TRUE(connectToRelay(record, *relay));
    EXPECT_EQ(record.values().parameterState(0x20).status, ParameterStatus::NotRead);
    record.setParameterValues(read.parameterValues);
    EXPECT_EQ(record.values().parameterState(0x20).status, ParameterStatus::Loaded);
}

// The polled values count as current only once this connection heard them:
// reconnected to a relay that stays silent, the link is up (until the
// replies are missed) but the state bytes and analog words are the last
// connection's.
TEST_F(DeviceLink, PolledValuesAreCurrentOnlyOnceThisConnectionHeardThem) {
    start();
    const auto bothFresh = [&] {
        const DeviceValues values = record.values();
        return values.stateFresh() && values.analogFresh();
    };
    ASSERT_TRUE(waitFor(bothFresh));
    ASSERT_TRUE(record.disconnect());
    EXPECT_FALSE(record.values().stateFresh());
    EXPECT_FALSE(record.values().analogFresh());

    relay->setSilent(true);
    ASSERT_TRUE(connectToRelay(record, *relay));
    const DeviceValues silent = record.values();
    EXPECT_EQ(silent.linkState, 1);
    EXPECT_FALSE(silent.stateFresh());
    EXPECT_FALSE(silent.analogFresh());

    relay->setSilent(false);
    EXPECT_TRUE(waitFor(bothFresh));
}

TEST_F(DeviceLink, ReplyInFlightAtDisconnectDoesNotSpoilTheNextSession) {
    SimOptions options;
    options.baud = 9600;
    options.wireTime = true; // a poll's reply takes 70..110 ms on the wire
    start(options, 0);
    relay->setParameter(0, 42);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ASSERT_TRUE(record.disconnect());
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // the reply lands in the closed line
    ASSERT_TRUE(connectToRelay(record, *relay, 0));
    record.setReadParameterNumber(0);
    ASSERT_TRUE(record.readParameter(0));
    EXPECT_EQ(record.values().parameter(0), 42);
}

// A poll reply whose callback runs while Disconnect is stopping the scheduler
// must not bring the link back: the port is closed afterwards.
TEST_F(DeviceLink, AReplyHandledDuringDisconnectLeavesTheLinkDown) {
    start();
    std::atomic<bool> armed{true};
    std::atomic<bool> held{false};
    // The sink runs on the scheduler thread just before the reply's callback;
    // holding it there lets disconnect() clear the link first.
    record.setTraceSink([&](const PortTraceEvent& event) {
        if (event.kind != PortTraceKind::ReplyCollected || !armed.exchange(false))
            return;
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    ASSERT_TRUE(waitFor([&] { return held.load(); }));
    ASSERT_TRUE(record.disconnect());
    EXPECT_FALSE(record.isPortOpen());
    EXPECT_EQ(record.linkState(), 0);
}

TEST_F(DeviceLink, PollingAlternatesAndDisconnectKeepsTheValues) {
    start();
    relay->setAnalogValue(3, 1234);
    ASSERT_TRUE(waitFor([&] { return record.values().analogValues[3] == 1234; }));
    ASSERT_TRUE(record.disconnect());
    EXPECT_EQ(record.linkState(), 0);
    EXPECT_FALSE(record.isPortOpen());
    EXPECT_EQ(record.values().analogValues[3], 1234);
    const auto stats = relay->stats();
    EXPECT_GT(stats.requests[0x40], 0u);
    EXPECT_GT(stats.requests[0x42], 0u);
    EXPECT_LE(std::max(stats.requests[0x40], stats.requests[0x42]) -
                  std::min(stats.requests[0x40], stats.requests[0x42]),
              1u);
}
// The link health: each finished transaction counted by its outcome, the
// time of the last accepted reply, and a fresh count at each connect.
TEST_F(DeviceLink, HealthCountsEachOutcomeOfALineThatDropsAndCorruptsReplies) {
    SimOptions options = fastRelay();
    options.seed = 11;
    options.dropProbability = 0.2;
    options.corruptProbability = 0.2;
    const std::int64_t started = wallClockSeconds();
    start(options);
    ASSERT_TRUE(waitFor([&] { return record.linkHealth().transactions() >= 150; }, 20000));
    record.disconnect();
    const std::int64_t ended = wallClockSeconds();
    const LinkHealth health = record.linkHealth();
    const SimStats sim = relay->stats();

    // Every request the relay saw ended one way; the last one may have been
    // cut off by the disconnect and is then not counted.
    EXPECT_GT(health.badReplies, 0u);
    EXPECT_GT(health.noReplies, 0u);
    const long answered = sim.replies + sim.dropped;
    EXPECT_LE(health.transactions(), answered);
    EXPECT_GE(health.transactions() + 1, answered);
    // A corrupted reply is rejected (or, with its length field hit, missing);
    // an intact one is accepted.
    EXPECT_LE(health.badReplies, sim.corrupted);
    EXPECT_GE(health.noReplies + 1, sim.dropped);
    EXPECT_LE(health.replies, sim.replies - sim.corrupted);
    EXPECT_GE(health.replies + 1, sim.replies - sim.corrupted);
    EXPECT_GE(health.lastReplySeconds, started);
    EXPECT_LE(health.lastReplySeconds, ended);
    EXPECT_EQ(health, record.values().health);
}

TEST_F(DeviceLink, HealthKeepsTheLastReplyThroughMissingOnesAndConnectStartsAfresh) {
    start();
    ASSERT_TRUE(waitFor([&] { return record.linkHealth().transactions() >= 5; }, 20000));
    relay->setSilent(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a reply on its way lands first
    const LinkHealth before = record.linkHealth();
    ASSERT_TRUE(waitFor([&] { return record.linkHealth().noReplies >= before.noReplies + 3; }, 20000));
    const LinkHealth silent = record.linkHealth();
    EXPECT_EQ(silent.replies, before.replies);
    EXPECT_EQ(silent.badReplies, 0u);
    EXPECT_NE(silent.lastReplySeconds, 0);
    EXPECT_EQ(silent.lastReplySeconds, before.lastReplySeconds);

    record.disconnect();
    ASSERT_TRUE(connectToRelay(record, *relay));
    const LinkHealth fresh = record.linkHealth();
    EXPECT_EQ(fresh.replies, 0u);
    EXPECT_EQ(fresh.lastReplySeconds, 0);
    EXPECT_LE(fresh.transactions(), 1u); // the first request may have finished already
    ASSERT_TRUE(waitFor([&] { return record.linkHealth().noReplies >= 2; }, 20000));
    EXPECT_EQ(record.linkHealth().replies, 0u);
    EXPECT_EQ(record.linkHealth().lastReplySeconds, 0);
    record.disconnect();
}
} // namespace
