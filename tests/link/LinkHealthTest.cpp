// The record's link health: each finished transaction counted by its outcome
// against a relay that drops and corrupts replies, the time of the last
// accepted reply, and a fresh count at each connect.
#include "LinkFixture.h"
#include "platform/Clock.h"

namespace {
class LinkHealthTest : public ::testing::Test {
protected:
    void start(const SimOptions& options) {
        relay = std::make_unique<SimulatedRelay>(options);
        ASSERT_TRUE(relay->startPty()) << relay->lastError();
        ASSERT_TRUE(connectToRelay(record, *relay));
    }
    bool waitForTransactions(std::uint32_t count) {
        return waitFor([&] { return record.linkHealth().transactions() >= count; }, 20000);
    }

    ScopedScriptedPrompts prompts;
    MemoryProfile profile;
    CZELTConfigurationDoc document{profile};
    DeviceRecord& record = document.devices[0];
    std::unique_ptr<SimulatedRelay> relay;
};

TEST_F(LinkHealthTest, CountsEachOutcomeOfALineThatDropsAndCorruptsReplies) {
    SimOptions options = fastRelay();
    options.seed = 11;
    options.dropProbability = 0.2;
    options.corruptProbability = 0.2;
    const std::int64_t started = wallClockSeconds();
    start(options);
    ASSERT_TRUE(waitForTransactions(150));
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

TEST_F(LinkHealthTest, MissingRepliesLeaveTheLastReplyAloneAndConnectStartsAfresh) {
    start(fastRelay());
    ASSERT_TRUE(waitForTransactions(5));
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
