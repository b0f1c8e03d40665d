// When the bytes collected so far are the beginning of a well-formed reply,
// a whole one, or neither.
#include "comm/ReplyProgress.h"

#include "PtyPeer.h"
#include "comm/ModbusFrames.h"

#include <gtest/gtest.h>

namespace {
using Stage = ReplyProgress::Stage;

// Classifies the collected bytes as the reply to a fresh request to address 0x01. The kind fixes
// which layouts fit, and the address must match too, so rows starting with 0x02 are foreign.
ReplyProgress progressOf(TransactionKind kind, const Bytes& collected) {
    ModbusTransaction transaction;
    initTransaction(transaction, 0, kind);
    fillRequest(transaction, 0x01, 0x10, 0);
    // The copy relies on reply having room for the longest row, the whole analog reply of 3 + 65 =
    // 68 bytes.
    for (std::size_t i = 0; i < collected.size(); ++i)
        transaction.reply[i] = collected[i];
    // The length alone tells received bytes from the rest of the buffer; with 0 the stage must be
    // Foreign, not Partial.
    transaction.replyLength = static_cast<int>(collected.size());
    return replyProgress(transaction);
}

// The length must not exceed the size of the reply, or the end iterator would run past it.
Bytes prefix(const Bytes& reply, std::size_t length) { return Bytes(reply.begin(), reply.begin() + length); }
// Takes the reply by value, so the constant that later rows still use keeps its length.
Bytes appended(Bytes reply, std::uint8_t byte) {
    reply.push_back(byte);
    return reply;
}

TEST(ReplyProgress, PrefixesOfEachLayoutAndOfTheExceptionReply) {
    const Bytes readParameter = replyTo({0x01, 0x03});
    const Bytes state = replyTo({0x01, 0x40});
    const Bytes analog = replyTo({0x01, 0x42});
    const Bytes write = replyTo({0x01, 0x10, 0x00, 0x10, 0x00, 0x01});
    // An exception reply echoes the function with its top bit set, 0x03 becoming 0x83 and 0x40
    // becoming 0xC0, and is 5 bytes long with its CRC.
    const Bytes exception = withCrc({0x01, 0x83, 0x02});
    struct Case {
        const char* what;
        TransactionKind kind;
        Bytes collected;
        Stage stage;
        int missing;
    } cases[] = {
        {"nothing yet", TransactionKind::ReadState, {}, Stage::Foreign, 0},
        {"the address: the exception reply is the shortest", TransactionKind::ReadParameter, {0x01}, Stage::Partial, 4},
        {"address and function", TransactionKind::ReadParameter, prefix(readParameter, 2), Stage::Partial, 5},
        {"byte count 2", TransactionKind::ReadParameter, prefix(readParameter, 3), Stage::Partial, 4},
        {"byte count 4", TransactionKind::ReadParameter, {0x01, 0x03, 0x04}, Stage::Foreign, 0},
        {"whole ReadParameter", TransactionKind::ReadParameter, readParameter, Stage::Complete, 0},
        {"whole, CRC not examined", TransactionKind::ReadParameter, {0x01, 0x03, 0x02, 0, 0, 0, 0}, Stage::Complete, 0},
        {"one byte past the layout", TransactionKind::ReadParameter, appended(readParameter, 0), Stage::Foreign, 0},
        {"another address", TransactionKind::ReadParameter, {0x02, 0x03, 0x02}, Stage::Foreign, 0},
        {"another function", TransactionKind::ReadParameter, {0x01, 0x40}, Stage::Foreign, 0},
        {"exception begun", TransactionKind::ReadParameter, prefix(exception, 3), Stage::Partial, 2},
        {"whole exception", TransactionKind::ReadParameter, exception, Stage::Complete, 0},
        {"state, half", TransactionKind::ReadState, prefix(state, 18), Stage::Partial, 18},
        {"whole state", TransactionKind::ReadState, state, Stage::Complete, 0},
        {"state exception", TransactionKind::ReadState, withCrc({0x01, 0xC0, 0x01}), Stage::Complete, 0},
        {"analog, no byte count examined", TransactionKind::ReadAnalogValues, prefix(analog, 3), Stage::Partial, 65},
        {"whole analog", TransactionKind::ReadAnalogValues, analog, Stage::Complete, 0},
        {"write, register bytes not examined", TransactionKind::WriteParameter, {0x01, 0x10, 0x7F}, Stage::Partial, 5},
        {"whole write", TransactionKind::WriteParameter, write, Stage::Complete, 0},
        {"write answered as a read", TransactionKind::WriteParameter, {0x01, 0x03, 0x02}, Stage::Foreign, 0},
    };
    for (const Case& c : cases) {
        // The missing count runs to the shortest reply still possible. The address alone leaves
        // the 5-byte exception open, so 5 - 1 = 4; once 0x03 follows, only the 7-byte reply fits,
        // so 7 - 2 = 5.
        const ReplyProgress progress = progressOf(c.kind, c.collected);
        EXPECT_EQ(progress.stage, c.stage) << c.what;
        EXPECT_EQ(progress.missingBytes, c.missing) << c.what;
    }
}

TEST(ReplyProgress, AKindWithoutLayoutsIsNeverPartial) {
    ModbusTransaction transaction;
    // The value 7 is cast to a kind for which no layout exists.
    transaction.tag = makeTag(0, static_cast<TransactionKind>(7));
    // Request and reply carry the same address, so a mismatch there cannot be the cause of
    // Foreign. With ReadParameter the same single byte is Partial.
    transaction.request[0] = 0x01;
    transaction.reply[0] = 0x01;
    transaction.replyLength = 1;
    EXPECT_EQ(replyProgress(transaction).stage, Stage::Foreign);
}
} // namespace
