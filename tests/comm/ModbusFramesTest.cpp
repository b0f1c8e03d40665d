// Request layouts, the CRC and the reply test of the four exchanges.
#include "comm/ModbusFrames.h"
#include "PtyPeer.h"
#include "comm/ModbusCrc.h"

#include <gtest/gtest.h>
#include <random>

namespace {
// Only the first requestLength bytes are compared, so whatever lies behind them in the buffer
// never matters.
Bytes requestOf(const ModbusTransaction& t) { return Bytes(t.request, t.request + t.requestLength); }

struct RequestCase {
    const char* name;
    TransactionKind kind;
    std::uint8_t address, number, value;
    Bytes expected;
};

TEST(ModbusFrames, RequestsAreBuiltByteForByte) {
    // The first three frames spell out their CRC bytes, so they hold even if withCrc and modbusCrc
    // were wrong in the same way. The last two take theirs from withCrc and test the layout: 0xFE
    // as a value goes out as 00 FE, and address 247 as F7.
    const RequestCase cases[] = {
        {"read parameter 0x10",
         TransactionKind::ReadParameter,
         1,
         0x10,
         0,
         {0x01, 0x03, 0x00, 0x10, 0x00, 0x01, 0x85, 0xCF}},
        {"read state", TransactionKind::ReadState, 1, 0, 0, {0x01, 0x40, 0x01, 0xD0}},
        {"read analog", TransactionKind::ReadAnalogValues, 1, 0, 0, {0x01, 0x42, 0x80, 0x11}},
        {"write parameter", TransactionKind::WriteParameter, 7, 0x68, 0xFE,
         withCrc({0x07, 0x10, 0x00, 0x68, 0x00, 0x01, 0x02, 0x00, 0xFE})},
        {"read parameter, other address", TransactionKind::ReadParameter, 247, 0, 0,
         withCrc({0xF7, 0x03, 0x00, 0x00, 0x00, 0x01})},
    };
    for (const RequestCase& c : cases) {
        ModbusTransaction t;
        // initTransaction comes first because it sets the tag; fillRequest then writes the frame.
        // The tag checks below show that device 5 and the kind are still readable after the fill.
        initTransaction(t, 5, c.kind);
        fillRequest(t, c.address, c.number, c.value);
        EXPECT_EQ(requestOf(t), c.expected) << c.name;
        EXPECT_EQ(t.replyDelay, 8) << c.name;
        EXPECT_EQ(tagDevice(t.tag), 5) << c.name;
        EXPECT_EQ(tagKind(t.tag), static_cast<unsigned>(c.kind)) << c.name;
    }
}

// The second fill must replace address, number and value completely. OutcomeLog's prepare callback
// relies on this, since it fills the same transaction again before sending.
TEST(ModbusFrames, RefillingAQueuedRequestUsesTheLatestValues) {
    ModbusTransaction t;
    initTransaction(t, 0, TransactionKind::WriteParameter);
    fillRequest(t, 1, 0x20, 5);
    fillRequest(t, 2, 0x21, 6);
    EXPECT_EQ(requestOf(t), withCrc({0x02, 0x10, 0x00, 0x21, 0x00, 0x01, 0x02, 0x00, 0x06}));
}

TEST(ModbusCrc, TableMatchesTheBitwiseDefinition) {
    // With no bytes to process the CRC stays at its starting value FF FF, and the null pointer is
    // not read.
    const ModbusCrcBytes empty = modbusCrc(nullptr, 0);
    EXPECT_EQ(empty.low, 0xFF);
    EXPECT_EQ(empty.high, 0xFF);
    // The fixed seed gives the same frames on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // The lengths run 1, 14, 27 and so on, and the last one is exactly 300.
    for (int length = 1; length <= 300; length += 13) {
        Bytes frame(static_cast<std::size_t>(length));
        for (auto& byte : frame)
            byte = static_cast<std::uint8_t>(random());
        const Bytes expected = withCrc(frame);
        const ModbusCrcBytes crc = modbusCrc(frame.data(), static_cast<std::uint16_t>(frame.size()));
        // withCrc appends two bytes, low byte first, so the low half is next to last and the high
        // half is last.
        EXPECT_EQ(crc.low, expected[expected.size() - 2]) << length;
        EXPECT_EQ(crc.high, expected.back()) << length;
    }
}

struct ReplyCase {
    const char* name;
    unsigned kind; // may be above 3
    Bytes reply;
    bool accepted;
};

// The total leaves out the CRC: filled to 34 and passed through withCrc, a state reply is 36 bytes
// long, and one filled to 66 is 68.
Bytes filled(Bytes head, std::size_t total) {
    head.resize(total, 0x5A);
    return head;
}

int check(unsigned kind, const Bytes& reply) {
    ModbusTransaction t;
    t.replyLength = static_cast<int>(reply.size());
    std::copy(reply.begin(), reply.end(), t.reply);
    // The kind sits in bits 16 to 23, so kind 9 gives 0x00090000. The tag is built by hand because
    // a case may use a kind that TransactionKind does not name.
    const std::uint32_t tag = (kind & 0xFFu) << 16;
    return checkModbusReply(tag, t);
}

TEST(ModbusFrames, ReplyCheckAcceptsOnlyTheExactShapeWithAGoodCrc) {
    // Accepted replies have one length for each known kind: 7, 36, 68 and 8 bytes for kinds 0 to
    // 3. Address and byte count are not compared, as the second case shows. Other kinds need only
    // a good CRC and at least one byte before it: FF FF alone matches the CRC of nothing and is
    // still refused.
    const ReplyCase cases[] = {
        {"read parameter", 0, withCrc({0x01, 0x03, 0x02, 0x00, 0x2A}), true},
        {"read parameter, other address and count", 0, withCrc({0x09, 0x03, 0x07, 0x33, 0x2A}), true},
        {"read parameter, bad crc", 0, {0x01, 0x03, 0x02, 0x00, 0x2A, 0x00, 0x00}, false},
        {"read parameter, wrong function", 0, withCrc({0x01, 0x04, 0x02, 0x00, 0x2A}), false},
        {"exception reply", 0, withCrc({0x01, 0x83, 0x02}), false},
        {"three bytes", 0, {0x01, 0x03, 0x02}, false},
        {"read state", 1, withCrc(filled({0x01, 0x40}, 34)), true},
        {"read state, 37 bytes", 1, withCrc(filled({0x01, 0x40}, 35)), false},
        {"read state, answer of read analog", 1, withCrc(filled({0x01, 0x42}, 66)), false},
        {"read analog", 2, withCrc(filled({0x01, 0x42}, 66)), true},
        {"read analog, one bit flipped", 2,
         [] {
             Bytes b = withCrc(filled({0x01, 0x42}, 66));
             // The flip comes after the CRC was computed and hits a filler byte, so length and
             // function still fit and only the CRC can reject the frame.
             b[20] ^= 0x10;
             return b;
         }(),
         false},
        {"write parameter", 3, withCrc({0x01, 0x10, 0x00, 0x20, 0x00, 0x01}), true},
        {"write parameter, function 0x03", 3, withCrc({0x01, 0x03, 0x00, 0x20, 0x00, 0x01}), false},
        {"other kind, any shape with good crc", 9, withCrc({0x01, 0x77, 0x00}), true},
        {"other kind, empty frame whose crc is FF FF", 9, {0xFF, 0xFF}, false},
        {"other kind, four bytes bad crc", 9, {0x01, 0x77, 0x00, 0x00}, false},
    };
    for (const ReplyCase& c : cases)
        EXPECT_EQ(check(c.kind, c.reply) != 0, c.accepted) << c.name;
}

TEST(ModbusFrames, ReplyCheckRejectsALengthBeyondTheBuffer) {
    ModbusTransaction t;
    const Bytes good = withCrc({0x01, 0x03, 0x02, 0x00, 0x2A});
    std::copy(good.begin(), good.end(), t.reply);
    // Kind 9 has no fixed length, so the bounds on replyLength have to reject these values before
    // the CRC is computed over them. The values are one below zero, one past the capacity and one
    // far beyond it.
    for (int length : {-1, kFrameCapacity + 1, 100000}) {
        t.replyLength = length;
        EXPECT_EQ(checkModbusReply((9u << 16), t), 0) << length;
    }
}
} // namespace
