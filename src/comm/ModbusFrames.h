// The four request layouts and the reply test. Fixed request bytes are written
// once when a record prepares its transactions; the variable bytes and the CRC
// just before each send.
#pragma once

#include "comm/ModbusTransaction.h"

inline constexpr int kReplyDelayMs = 8;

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
