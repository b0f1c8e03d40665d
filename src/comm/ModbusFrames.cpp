/*
 * Builds requests in two stages and tests replies, taking lengths and function codes for both from
 * one table of shapes. initTransaction writes the bytes that stay the same and stores the kind in
 * the tag; fillRequest reads the kind back from there, so it has to run afterwards. The CRC goes
 * in last because it covers the bytes filled before it.
 */
#include "comm/ModbusFrames.h"

#include "comm/ModbusCrc.h"

#include <cstring>

TransactionShape transactionShape(TransactionKind kind) {
    switch (kind) {
    case TransactionKind::ReadParameter:
        return {0x03, 8, 7};
    case TransactionKind::ReadState:
        return {0x40, 4, 36};
    case TransactionKind::ReadAnalogValues:
        return {0x42, 4, 68};
    case TransactionKind::WriteParameter:
        return {0x10, 11, 8};
    }
    // Reached only by a value outside the enum; the zero lengths mark that it has no frame.
    return {0, 0, 0};
}

void initTransaction(ModbusTransaction& transaction, int deviceNumber, TransactionKind kind) {
    const TransactionShape shape = transactionShape(kind);
    std::memset(transaction.request, 0, sizeof transaction.request);
    transaction.tag = makeTag(deviceNumber, kind);
    transaction.request[kFunctionOffset] = shape.function;
    transaction.requestLength = shape.requestLength;
    transaction.replyLength = 0;
    transaction.replyDelay = kReplyDelayMs;
    switch (kind) {
    case TransactionKind::ReadParameter:
        transaction.request[kRegisterCountLowOffset] = 0x01; // one register
        break;
    case TransactionKind::WriteParameter:
        transaction.request[kRegisterCountLowOffset] = 0x01; // one register
        transaction.request[kWriteByteCountOffset] = 0x02;   // two data bytes
        break;
    case TransactionKind::ReadAnalogValues:
        // This CRC is computed while the address is still 0; fillRequest replaces it once the
        // address is set.
        appendModbusCrc(transaction.request, static_cast<std::uint16_t>(shape.requestLength - kCrcLength));
        break;
    case TransactionKind::ReadState:
        break;
    }
}

void fillRequest(ModbusTransaction& transaction, std::uint8_t address, std::uint8_t number, std::uint8_t value) {
    std::uint8_t* request = transaction.request;
    const unsigned tagged = tagKind(transaction.tag);
    // Checked before the cast, so a tag with an unknown kind leaves the request untouched.
    if (tagged > static_cast<unsigned>(TransactionKind::WriteParameter))
        return;
    const auto kind = static_cast<TransactionKind>(tagged);
    request[kAddressOffset] = address;
    switch (kind) {
    case TransactionKind::ReadParameter:
        request[kRegisterLowOffset] = number;
        break;
    case TransactionKind::ReadState:
    case TransactionKind::ReadAnalogValues:
        break;
    case TransactionKind::WriteParameter:
        request[kRegisterLowOffset] = number;
        request[kWriteValueLowOffset] = value;
        break;
    }
    // A WriteParameter request has 11 bytes: the CRC covers bytes 0 to 8 and lands in 9 and 10.
    appendModbusCrc(request, static_cast<std::uint16_t>(transactionShape(kind).requestLength - kCrcLength));
}

int checkModbusReply(std::uint32_t tag, ModbusTransaction& transaction) {
    const int length = transaction.replyLength;
    // A shorter frame cannot hold address, function and CRC, and the limits keep the subtraction
    // and the indexes below inside the buffer.
    if (length < 4 || length > kFrameCapacity)
        return 0;
    const ModbusCrcBytes crc = modbusCrc(transaction.reply, static_cast<std::uint16_t>(length - kCrcLength));
    if (crc.low != transaction.reply[length - kCrcLength] || crc.high != transaction.reply[length - 1])
        return 0;
    const unsigned kind = tagKind(tag);
    if (kind > 3)
        return 1;
    const TransactionShape shape = transactionShape(static_cast<TransactionKind>(kind));
    // A ReadParameter reply must be 7 bytes with function 0x03, so a Modbus exception reply (5
    // bytes, function 0x83) is rejected despite its correct CRC.
    return length == shape.replyLength && transaction.reply[kFunctionOffset] == shape.function ? 1 : 0;
}
