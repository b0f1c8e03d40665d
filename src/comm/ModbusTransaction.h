// One Modbus RTU exchange: the request, the reply collected for it, and the
// callbacks through which the scheduler reports its outcome. Transactions are
// owned by their DeviceRecord; the port's lists only refer to them.
#pragma once

#include <cstdint>

enum class TransactionKind : std::uint8_t {
    ReadParameter = 0,    // function 0x03, request 8 bytes, reply 7
    ReadState = 1,        // function 0x40, request 4 bytes, reply 36
    ReadAnalogValues = 2, // function 0x42, request 4 bytes, reply 68
    WriteParameter = 3,   // function 0x10, request 11 bytes, reply 8
};

inline constexpr int kFrameCapacity = 512;

struct ModbusTransaction;
using TransactionCallback = void (*)(std::uint32_t tag, ModbusTransaction& transaction);
using TransactionCheck = int (*)(std::uint32_t tag, ModbusTransaction& transaction);

struct ModbusTransaction {
    std::uint32_t tag = 0; // bits 0..7 device number, bits 16..23 kind
    std::uint8_t request[kFrameCapacity] = {};
    std::int32_t requestLength = 0;
    std::uint8_t reply[kFrameCapacity] = {};
    std::int32_t replyLength = 0;
    std::int32_t replyDelay = 0; // ms between request sent and reply collection; 0 = no reply expected
    TransactionCallback prepare = nullptr;
    TransactionCheck checkReply = nullptr;
    TransactionCallback onReply = nullptr;
    TransactionCallback onBadReply = nullptr;
    TransactionCallback onNoReply = nullptr;
};

constexpr std::uint32_t makeTag(int deviceNumber, TransactionKind kind) {
    return (static_cast<std::uint32_t>(deviceNumber) & 0xFFu) | (static_cast<std::uint32_t>(kind) << 16);
}
constexpr int tagDevice(std::uint32_t tag) { return static_cast<int>(tag & 0xFFu); }
constexpr unsigned tagKind(std::uint32_t tag) { return (tag >> 16) & 0xFFu; }
