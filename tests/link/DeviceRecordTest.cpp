// The record and document without a line: construction, profile rules, and
// the callbacks fed with hand-made replies.
#include "comm/ModbusCrc.h"
#include "model/CZELTConfigurationDoc.h"

#include <gtest/gtest.h>

namespace {
// One profile entry written before construction, and the three choices device 3 must hold
// afterwards. The two keys a case does not name stay missing, so their choices are expected to be
// 0.
struct ProfileCase {
    const char* key;
    int value;
    int comPort, address, speed; // device 3's choices after construction
};

class DocumentProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(DocumentProfile, StoresOnlyValuesWithinRange) {
    MemoryProfile profile;
    profile.writeInt(kProfileSection, GetParam().key, GetParam().value);
    // The entry has to be in the profile before this line, because the choices are taken from it
    // during construction.
    CZELTConfigurationDoc document(profile);
    const DeviceRecord& record = document.devices[3];
    EXPECT_EQ(record.comPortChoice, GetParam().comPort);
    EXPECT_EQ(record.addressChoice, GetParam().address);
    EXPECT_EQ(record.speedChoice, GetParam().speed);
}

// A missing key reads as 0 and is stored; an out-of-range one keeps the
// constructor's value (speed 3).
INSTANTIATE_TEST_SUITE_P(
    Choices, DocumentProfile,
    ::testing::Values(ProfileCase{"Device3_COMPort", 9, 0, 0, 0}, ProfileCase{"Device3_COMPort", 8, 8, 0, 0},
                      ProfileCase{"Device3_COMSpeed", 5, 0, 0, 3}, ProfileCase{"Device3_COMSpeed", -1, 0, 0, 3},
                      ProfileCase{"Device3_COMSpeed", 4, 0, 0, 4}, ProfileCase{"Device3_Address", 6, 0, 6, 0}),
    [](const ::testing::TestParamInfo<ProfileCase>& row) {
        // gtest accepts only letters, digits and underscores in a case name, so the sign is
        // spelled out: -1 gives Device3_COMSpeed_Minus1.
        const std::string value =
            row.param.value < 0 ? "Minus" + std::to_string(-row.param.value) : std::to_string(row.param.value);
        return std::string(row.param.key) + "_" + value;
    });

TEST(Document, EmptyProfileGivesFirstChoicesAndTagsCarryDeviceAndKind) {
    MemoryProfile profile;
    CZELTConfigurationDoc document(profile);
    EXPECT_EQ(document.currentDevice, 0);
    for (int i = 0; i < kDeviceCount; ++i) {
        EXPECT_EQ(document.devices[i].index(), i);
        EXPECT_EQ(document.devices[i].speedChoice, 0);
    }
    const DeviceRecord& record = document.devices[5];
    // The array order is part of the check: position k must hold the transaction whose kind has
    // the numeric value k.
    const ModbusTransaction* transactions[] = {
        &record.transaction(TransactionKind::ReadParameter), &record.transaction(TransactionKind::ReadState),
        &record.transaction(TransactionKind::ReadAnalogValues), &record.transaction(TransactionKind::WriteParameter)};
    for (unsigned kind = 0; kind < 4; ++kind) {
        // The device index sits in the low 16 bits of the tag and the kind above them, so device 5
        // with kind 3 gives 0x30005.
        EXPECT_EQ(transactions[kind]->tag, 5u | (kind << 16));
        EXPECT_EQ(transactions[kind]->replyDelay, 8);
    }
    EXPECT_EQ(record.groupNames[9], "Общие параметры");
}

// Plays the line's part by hand. No port is opened, so a transaction's callbacks run only when a
// test calls them, in the order prepare, then reply() or noReply().
class RecordCallbacks : public ::testing::Test {
protected:
    MemoryProfile profile;
    // Members initialise in declaration order: the profile must exist before the document, and the
    // document before the reference into it.
    CZELTConfigurationDoc document{profile};
    DeviceRecord& record = document.devices[2];

    // Builds a complete frame from the given bytes, so callers leave out the CRC: five bytes
    // become a replyLength of 7. onReply runs only if checkReply accepts the frame. A refused
    // frame does not lead to onNoReply, so any trace of the refusal must come from checkReply
    // itself.
    void reply(ModbusTransaction& transaction, std::initializer_list<std::uint8_t> bytes) {
        int length = 0;
        for (std::uint8_t b : bytes)
            transaction.reply[length++] = b;
        appendModbusCrc(transaction.reply, static_cast<std::uint16_t>(length));
        transaction.replyLength = length + 2;
        if (transaction.checkReply(transaction.tag, transaction))
            transaction.onReply(transaction.tag, transaction);
    }
    // Stands for a request that got no answer: the length is zero and checkReply is skipped.
    void noReply(ModbusTransaction& transaction) {
        transaction.replyLength = 0;
        transaction.onNoReply(transaction.tag, transaction);
    }
};

TEST_F(RecordCallbacks, ReadReplyStoresByCatalogueRow) {
    // A 0x03 reply carries a byte count and data but no register, so the number set here is what
    // tells the record where the value belongs. Number 0x0E lies at catalogue row 92:
    // parameterValue() takes the row, values().parameter() the number.
    record.setReadParameterNumber(0x0E);
    ModbusTransaction& read = record.transaction(TransactionKind::ReadParameter);
    read.prepare(read.tag, read);
    reply(read, {0x01, 0x03, 0x02, 0x00, 0x5A});
    EXPECT_EQ(record.parameterValue(92), 0x5A);
    EXPECT_EQ(record.values().parameter(0x0E), 0x5A);
}

TEST_F(RecordCallbacks, LinkDropsAtEleventhMissingReplyAndReturnsWithOneGoodReply) {
    record.setLinkState(1);
    for (int k = 0; k < 10; ++k)
        noReply(record.transaction(TransactionKind::ReadState));
    EXPECT_EQ(record.linkState(), 1);
    noReply(record.transaction(TransactionKind::ReadState));
    EXPECT_EQ(record.linkState(), 0);
    // The eleventh miss drops the link without raising the count, which stays at 10.
    EXPECT_EQ(record.values().missedReplies, 10);

    // A rejected reply (exception frame) changes nothing.
    reply(record.transaction(TransactionKind::ReadState), {0x01, 0xC0, 0x01});
    // 0xC0 is the state function 0x40 with the Modbus exception bit set. The CRC is valid, so the
    // refusal rests on the frame's content.
    EXPECT_EQ(record.linkState(), 0);

    // Address, function, then 32 data bytes with no byte count between them, so state byte k comes
    // from frame byte k + 2.
    std::initializer_list<std::uint8_t> state = {0x01, 0x40, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                 11,   12,   13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                 23,   24,   25, 26, 27, 28, 29, 30, 31, 32};
    reply(record.transaction(TransactionKind::ReadState), state);
    const DeviceValues values = record.values();
    EXPECT_EQ(values.linkState, 1);
    EXPECT_EQ(values.missedReplies, 0);
    EXPECT_EQ(values.stateBytes[0], 1);
    EXPECT_EQ(values.stateBytes[31], 32);
    // The byte after the data must stay 0: copying has to end before the CRC.
    EXPECT_EQ(values.stateBytes[32], 0);
}

TEST_F(RecordCallbacks, AnalogWordsAreSignedBigEndian) {
    ModbusTransaction& analog = record.transaction(TransactionKind::ReadAnalogValues);
    // Word k occupies frame bytes 2 + 2k and 3 + 2k, high byte first, so word 3 starts at byte 8.
    for (int k = 0; k < 64; ++k)
        analog.reply[2 + k] = 0;
    analog.reply[0] = 1;
    analog.reply[1] = 0x42;
    analog.reply[2] = 0xFF; // word 0 = -1
    analog.reply[3] = 0xFF;
    analog.reply[8] = 0x7F; // word 3 = 32767
    analog.reply[9] = 0xFF;
    // Two header bytes and 32 words of two bytes make 66; the CRC brings the frame to 68.
    appendModbusCrc(analog.reply, 66);
    analog.replyLength = 68;
    ASSERT_TRUE(analog.checkReply(analog.tag, analog));
    analog.onReply(analog.tag, analog);
    EXPECT_EQ(record.values().analogValues[0], -1);
    EXPECT_EQ(record.values().analogValues[3], 32767);
}

TEST_F(RecordCallbacks, FirstFailedParameterKeepsTheFirstNumber) {
    ModbusTransaction& write = record.transaction(TransactionKind::WriteParameter);
    ASSERT_TRUE(record.writeParameter(0x20, 7));
    ASSERT_TRUE(record.writeParameter(0x21, 7));
    write.prepare(write.tag, write);
    noReply(write);
    // The unanswered write has left the queue, so this prepare takes 0x21. Its failure must not
    // replace 0x20 as the first one.
    write.prepare(write.tag, write);
    noReply(write);
    EXPECT_EQ(record.values().firstFailedParameter, 0x20);
}

TEST_F(RecordCallbacks, WriteParameterRejectsNumber105AndSendsTheValueOfPrepareTime) {
    const DeviceValues before = record.values();
    // 105 is one past the highest number, 104. The refusal must come before any value is stored.
    EXPECT_FALSE(record.writeParameter(105, 1));
    EXPECT_EQ(record.values().parameterValues, before.parameterValues);

    record.modbusAddress = 7;
    ASSERT_TRUE(record.writeParameter(0x13, 0x9C)); // port closed: stays queued
    EXPECT_EQ(record.parameterValue(17), 0x9C);
    ModbusTransaction& write = record.transaction(TransactionKind::WriteParameter);
    write.prepare(write.tag, write);
    // The request was already built by prepare, so this edit must not reach its bytes: the frame
    // still carries 0x9C, not 0x64.
    ASSERT_TRUE(record.writeParameter(0x13, 0x64));
    // Address 7, function 0x10, register 0x0013, one register, two data bytes, value 0x009C. The
    // CRC follows low byte first, giving 11 bytes.
    const std::uint8_t expected[] = {7, 0x10, 0, 0x13, 0, 1, 2, 0, 0x9C};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(write.request[k], expected[k]) << "byte " << k;
    const ModbusCrcBytes crc = modbusCrc(write.request, 9);
    EXPECT_EQ(write.request[9], crc.low);
    EXPECT_EQ(write.request[10], crc.high);
}

// A 0x10 reply confirms a write only when it names the register written.
TEST_F(RecordCallbacks, AWriteReplyNamingAnotherRegisterIsAFailedWrite) {
    ModbusTransaction& write = record.transaction(TransactionKind::WriteParameter);
    // The matching echo goes first, so no failure is on record until the second pass.
    for (const std::uint8_t echoed : {0x13, 0x14}) {
        ASSERT_TRUE(record.writeParameter(0x13, 0x9C));
        write.prepare(write.tag, write);
        reply(write, {0x01, 0x10, 0x00, echoed, 0x00, 0x01});
        const ParameterState expected = echoed == 0x13
                                            ? ParameterState{ParameterStatus::Written, ParameterFailure::None}
                                            : ParameterState{ParameterStatus::WriteFailed, ParameterFailure::BadReply};
        EXPECT_EQ(record.parameterState(numberToRow[0x13]), expected) << "echo " << int(echoed);
        // A refused write leaves the queue just like a confirmed one; it is not kept for another
        // attempt.
        EXPECT_EQ(record.pendingWriteCount(), 0);
    }
    // The failure is booked under the number sent, 0x13, not the echoed 0x14.
    EXPECT_EQ(record.values().firstFailedParameter, 0x13);
}

TEST(PendingWritesOrder, LaterEditsKeepTheFirstPlaceAndOutliveAnEarlierSend) {
    PendingWrites writes;
    writes.add(0x20, 1);
    writes.add(0x21, 2);
    // A copy, because the entry in the queue changes with the next add.
    const PendingWrites::Write first = *writes.front();
    writes.add(0x20, 3); // edited again while `first` is on its way
    // The queue now holds 3 for 0x20 while the finished send carried 1, so the entry must stay and
    // go out again. Removing it here would lose the later edit.
    EXPECT_EQ(writes.finish(first), PendingWrites::Finish::Superseded);
    ASSERT_EQ(writes.front()->number, 0x20);
    EXPECT_EQ(writes.front()->value, 3);
    EXPECT_EQ(writes.finish(*writes.front()), PendingWrites::Finish::Done);
    EXPECT_EQ(writes.front()->number, 0x21);
    writes.drop(0x21);
    // 0x20 was finished above, so a late result for it finds no entry and must not disturb the
    // queue.
    EXPECT_EQ(writes.finish(first), PendingWrites::Finish::Gone);
    EXPECT_TRUE(writes.empty());
}

TEST_F(RecordCallbacks, BulkTransfersRefuseAClosedPort) {
    // The fixture opens no port, so both transfers must refuse at once instead of waiting for
    // replies.
    EXPECT_FALSE(record.readAllParameters(nullptr));
    EXPECT_FALSE(record.writeAllParameters(nullptr));
}
} // namespace
