// The master's end of a line in the simulator tests: opens the slave side of
// the relay's pseudo-terminal raw, sends requests and collects replies up to
// a silence, the way the configurator's reader does.
#pragma once

#include "comm/ModbusTransaction.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct ReceivedReply {
    Bytes bytes;
    int reads = 0;                        // read calls that returned data
    std::chrono::milliseconds elapsed{0}; // from the start of receive() to the last byte
};

class RelayLineClient {
public:
    explicit RelayLineClient(const std::string& path, int baud = 9600);
    ~RelayLineClient();
    RelayLineClient(const RelayLineClient&) = delete;
    RelayLineClient& operator=(const RelayLineClient&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void send(const Bytes& bytes);
    // Bytes until `silenceMs` pass without one, or until `enough` bytes are in
    // (0 = no limit); waits up to `firstByteMs` for the first.
    ReceivedReply receive(int silenceMs = 30, int firstByteMs = 1000, std::size_t enough = 0);
    // Sends the transaction's request and stores what comes back in its
    // reply, returning as soon as a reply of its kind's length is in.
    ReceivedReply exchange(ModbusTransaction& transaction, int silenceMs = 30, int firstByteMs = 1000);

private:
    int fd_ = -1;
};

// A request of `kind` for `address`, ready to send.
ModbusTransaction makeRequest(TransactionKind kind, std::uint8_t address, std::uint8_t number = 0,
                              std::uint8_t value = 0);
// `bytes` with its Modbus CRC appended.
Bytes withCrc(Bytes bytes);
Bytes requestBytes(const ModbusTransaction& transaction);
