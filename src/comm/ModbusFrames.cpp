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
    return {0, 0, 0};
}

void initTransaction(ModbusTransaction& transaction, int deviceNumber, TransactionKind kind) {
    const TransactionShape shape = transactionShape(kind);
    std::memset(transaction.request, 0, sizeof transaction.request);
    transaction.tag = makeTag(deviceNumber, kind);
    transaction.request[1] = shape.function;
    transaction.requestLength = shape.requestLength;
    transaction.replyLength = 0;
    transaction.replyDelay = kReplyDelayMs;
    switch (kind) {
    case TransactionKind::ReadParameter:
        transaction.request[5] = 0x01; // one register
        break;
    case TransactionKind::WriteParameter:
        transaction.request[5] = 0x01; // one register
        transaction.request[6] = 0x02; // two data bytes
        break;
    case TransactionKind::ReadAnalogValues:
        appendModbusCrc(transaction.request, 2);
        break;
    case TransactionKind::ReadState:
        break;
    }
}

void fillRequest(ModbusTransaction& transaction, std::uint8_t address, std::uint8_t number, std::uint8_t value) {
    std::uint8_t* request = transaction.request;
    switch (static_cast<TransactionKind>(tagKind(transaction.tag))) {
    case TransactionKind::ReadParameter:
        request[0] = address;
        request[3] = number;
        appendModbusCrc(request, 6);
        break;
    case TransactionKind::ReadState:
    case TransactionKind::ReadAnalogValues:
        request[0] = address;
        appendModbusCrc(request, 2);
        break;
    case TransactionKind::WriteParameter:
        request[0] = address;
        request[3] = number;
        request[8] = value;
        appendModbusCrc(request, 9);
        break;
    }
}

int checkModbusReply(std::uint32_t tag, ModbusTransaction& transaction) {
    const int length = transaction.replyLength;
    if (length < 4 || length > kFrameCapacity)
        return 0;
    const ModbusCrcBytes crc = modbusCrc(transaction.reply, static_cast<std::uint16_t>(length - 2));
    if (crc.low != transaction.reply[length - 2] || crc.high != transaction.reply[length - 1])
        return 0;
    const unsigned kind = tagKind(tag);
    if (kind > 3)
        return 1;
    const TransactionShape shape = transactionShape(static_cast<TransactionKind>(kind));
    return length == shape.replyLength && transaction.reply[1] == shape.function ? 1 : 0;
}
