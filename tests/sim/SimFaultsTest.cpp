// Fault injection and line timing of the relay, seen from the master's end
// of a real pseudo-terminal.
#include "RelayOnPty.h"

#include "comm/ModbusFrames.h"

#include <bit>
#include <gtest/gtest.h>

namespace {
Bytes readRequest(std::uint8_t number) { return requestBytes(makeRequest(TransactionKind::ReadParameter, 1, number)); }
// The expected reply is address, function, a byte count of 2, the value 15 as a high and a low
// byte, then the CRC: 7 bytes in all.
const Bytes kDefaultOfParameter0 = withCrc({0x01, 0x03, 0x02, 0x00, 15});

// XOR leaves a 1 for each bit that differs, so 0x0F against 0x0B counts 1. Only the common length
// is compared, so callers check the sizes first.
int differingBits(const Bytes& a, const Bytes& b) {
    int bits = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        bits += std::popcount(static_cast<unsigned>(a[i] ^ b[i]));
    return bits;
}

TEST(SimFaults, DropWithholdsTheReplyButTheWriteTakesEffect) {
    SimOptions options;
    options.dropProbability = 1.0;
    RelayOnPty line(options);
    ASSERT_TRUE(line.ready());
    // The relay carries out the write and then withholds the answer, so the master cannot tell
    // from silence whether a value was stored.
    EXPECT_TRUE(line.ask(requestBytes(makeRequest(TransactionKind::WriteParameter, 1, 0x2D, 9))).bytes.empty());
    EXPECT_EQ(line.relay.parameter(0x2D), 9);
    EXPECT_TRUE(line.ask(readRequest(0)).bytes.empty());
    EXPECT_EQ(line.relay.stats().dropped, 2);
    EXPECT_EQ(line.relay.stats().replies, 0);
}

TEST(SimFaults, CorruptFlipsExactlyOneBitSoTheReplyIsRejected) {
    SimOptions options;
    options.corruptProbability = 1.0;
    RelayOnPty line(options);
    ASSERT_TRUE(line.ready());
    for (int i = 0; i < 8; ++i) {
        ModbusTransaction t = makeRequest(TransactionKind::ReadParameter, 1, 0x00);
        // Uses exchange() rather than ask(), because the reply check below needs the reply stored
        // in its transaction.
        line.client->exchange(t);
        const Bytes reply(t.reply, t.reply + t.replyLength);
        ASSERT_EQ(reply.size(), kDefaultOfParameter0.size());
        EXPECT_EQ(differingBits(reply, kDefaultOfParameter0), 1);
        // A CRC-16 detects every single-bit error, so the check must fail wherever the flipped bit
        // lands.
        EXPECT_FALSE(checkModbusReply(t.tag, t));
    }
    EXPECT_EQ(line.relay.stats().corrupted, 8);
}

// Which of `count` reads get an answer, as a string of 1 and 0.
std::string answerPattern(SimOptions options, int count) {
    // A new relay for each pattern restarts the random sequence from the seed, which makes two
    // runs comparable.
    RelayOnPty line(options);
    if (!line.ready())
        return "no line";
    std::string pattern;
    // A dropped reply and a corrupted one both give 0, since only an exact match counts as an
    // answer.
    for (int i = 0; i < count; ++i)
        pattern += line.ask(readRequest(0), 10).bytes == kDefaultOfParameter0 ? '1' : '0';
    return pattern;
}

TEST(SimFaults, FaultsRepeatForTheSameSeed) {
    SimOptions options;
    options.dropProbability = 0.4;
    options.corruptProbability = 0.3;
    options.seed = 7;
    const std::string first = answerPattern(options, 16);
    EXPECT_EQ(answerPattern(options, 16), first);
    // Requires both outcomes to occur; a pattern of all answers or none would repeat for the same
    // seed without showing that the faults do.
    EXPECT_NE(first.find('1'), std::string::npos) << first;
    EXPECT_NE(first.find('0'), std::string::npos) << first;
    options.seed = 8;
    EXPECT_NE(answerPattern(options, 16), first);
}

TEST(SimFaults, MutedParametersNeverAnswerAndKeepTheirValue) {
    SimOptions options;
    options.mutedParameters = {0x10, 0x68};
    RelayOnPty line(options);
    ASSERT_TRUE(line.ready());
    EXPECT_TRUE(line.ask(readRequest(0x10)).bytes.empty());
    EXPECT_TRUE(line.ask(requestBytes(makeRequest(TransactionKind::WriteParameter, 1, 0x10, 1))).bytes.empty());
    // The muted write of 1 was not stored; the parameter still holds 100.
    EXPECT_EQ(line.relay.parameter(0x10), 100);
    // Three parameters from 0x0F cover 0x0F, 0x10 and 0x11, and one muted member silences the
    // whole range.
    EXPECT_TRUE(line.ask(withCrc({0x01, 0x03, 0x00, 0x0F, 0x00, 0x03})).bytes.empty()); // a range over 0x10
    EXPECT_TRUE(line.ask(readRequest(0x68)).bytes.empty());
    // Two reads, one write and the range read, each counted once.
    EXPECT_EQ(line.relay.stats().muted, 4);
    EXPECT_EQ(line.ask(readRequest(0x11)).bytes, withCrc({0x01, 0x03, 0x02, 0x00, 100}));
    // Muting works by parameter number, so a state read is still answered in full.
    EXPECT_EQ(line.ask(requestBytes(makeRequest(TransactionKind::ReadState, 1))).bytes.size(), 36u);
}

TEST(SimFaults, SilentAfterStopsAnsweringAfterThatManyReplies) {
    SimOptions options;
    // The limit counts replies of any kind: here one parameter read and one state read use it up,
    // and both kinds then go unanswered.
    options.silentAfter = 2;
    RelayOnPty line(options);
    ASSERT_TRUE(line.ready());
    EXPECT_EQ(line.ask(readRequest(0)).bytes, kDefaultOfParameter0);
    EXPECT_EQ(line.ask(requestBytes(makeRequest(TransactionKind::ReadState, 1))).bytes.size(), 36u);
    EXPECT_TRUE(line.ask(readRequest(0)).bytes.empty());
    EXPECT_TRUE(line.ask(requestBytes(makeRequest(TransactionKind::ReadState, 1))).bytes.empty());
    EXPECT_EQ(line.relay.stats().replies, 2);
    EXPECT_EQ(line.relay.stats().silenced, 2);
}

TEST(SimFaults, SetSilentPausesAnsweringOnTheOpenLine) {
    RelayOnPty line;
    ASSERT_TRUE(line.ready());
    line.relay.setSilent(true);
    EXPECT_TRUE(line.ask(readRequest(0)).bytes.empty());
    // Answers resume on the same connection, with no need to reopen it.
    line.relay.setSilent(false);
    EXPECT_EQ(line.ask(readRequest(0)).bytes, kDefaultOfParameter0);
}

TEST(SimTiming, SplitReplyArrivesInTwoPartsAsTheReaderWouldSeeIt) {
    SimOptions options;
    // The gap must be longer than the 30 ms silence used below. The first receive() then gives up
    // between the parts, and the second, which waits up to a second for its first byte, picks up
    // the other 18 of the 36 bytes.
    options.splitMs = 80;
    RelayOnPty line(options);
    ASSERT_TRUE(line.ready());
    line.client->send(requestBytes(makeRequest(TransactionKind::ReadState, 1)));
    const ReceivedReply first = line.client->receive(30);
    const ReceivedReply second = line.client->receive(30);
    EXPECT_EQ(first.bytes.size(), 18u);
    EXPECT_EQ(second.bytes.size(), 18u);
}

TEST(SimTiming, WireTimeWaitsForTheRequestAndPacesEveryReplyByte) {
    SimOptions options;
    options.wireTime = true;
    options.baud = 9600;
    RelayOnPty line(options);
    ASSERT_TRUE(line.ready());
    ModbusTransaction t = makeRequest(TransactionKind::ReadAnalogValues, 1);
    const ReceivedReply reply = line.client->exchange(t);
    ASSERT_TRUE(checkModbusReply(t.tag, t));
    // 4 request and 68 reply characters of 11 bits at 9600 baud take 82.5 ms.
    EXPECT_GE(reply.elapsed.count(), 80);
    // Paced bytes trickle in rather than arriving as one block.
    EXPECT_GT(reply.reads, 10);
}

TEST(SimTiming, ReplyDelayHoldsTheReplyBack) {
    SimOptions options;
    options.replyDelayMs = 120;
    RelayOnPty line(options);
    ASSERT_TRUE(line.ready());
    ModbusTransaction t = makeRequest(TransactionKind::ReadParameter, 1, 0x00);
    const ReceivedReply reply = line.client->exchange(t);
    EXPECT_TRUE(checkModbusReply(t.tag, t));
    // `elapsed` runs to the last byte, so it includes the delay. The default wait of 1000 ms for a
    // first byte leaves ample room for 120.
    EXPECT_GE(reply.elapsed.count(), 120);
}
} // namespace
