// The four request layouts and the reply test. Fixed request bytes are written
// once when a record prepares its transactions; the variable bytes and the CRC
// just before each send.
#pragma once

#include "comm/ModbusTransaction.h"

inline constexpr int kReplyDelayMs = 8;

// Byte offsets in the request and reply frames. Every frame opens with the
// address and the function code and ends with the CRC, low byte first.
inline constexpr int kAddressOffset = 0;
inline constexpr int kFunctionOffset = 1;
// 0x03 and 0x10 requests, and the 0x10 reply that echoes them: the register
// (its low byte is the parameter number) and the register count.
inline constexpr int kRegisterHighOffset = 2;
inline constexpr int kRegisterLowOffset = 3;
inline constexpr int kRegisterCountHighOffset = 4;
inline constexpr int kRegisterCountLowOffset = 5;
// 0x10 request: the data byte count, then the register value.
inline constexpr int kWriteByteCountOffset = 6;
inline constexpr int kWriteValueLowOffset = 8;
// Replies of 0x03, 0x40 and 0x42: the data from byte 2 on; a 0x03 reply has
// a byte count there and the register's low byte at 4.
inline constexpr int kReplyDataOffset = 2;
inline constexpr int kReplyByteCountOffset = 2;
inline constexpr int kReadValueLowOffset = 4;
inline constexpr int kCrcLength = 2;

struct TransactionShape {
    std::uint8_t function;
    int requestLength;
    int replyLength;
};
TransactionShape transactionShape(TransactionKind kind);

// Fills the fixed bytes (function code, register high bytes, counts), the
// request length, the reply delay and the tag of a transaction of `kind`.
void initTransaction(ModbusTransaction& transaction, int deviceNumber, TransactionKind kind);

// Fills the variable bytes and the CRC. `number` and `value` are ignored by
// the kinds that carry none.
void fillRequest(ModbusTransaction& transaction, std::uint8_t address, std::uint8_t number, std::uint8_t value);

// Nonzero when the reply is accepted: at least 4 bytes, a correct CRC, and for
// kinds 0..3 the exact length and function code of the kind. The reply's
// address byte is never compared.
int checkModbusReply(std::uint32_t tag, ModbusTransaction& transaction);
