/*
 * Computes the CRC one byte at a time from a table built at compile time, keeping the running
 * value as two separate bytes so that the result is ready in frame order.
 */
#include "comm/ModbusCrc.h"

#include <array>

namespace {
// The standard's 256-entry table: entry i is the CRC of the single byte i.
constexpr std::array<std::uint16_t, 256> makeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u) : static_cast<std::uint16_t>(crc >> 1);
        table[i] = crc;
    }
    return table;
}
constexpr auto kCrcTable = makeCrcTable();
static_assert(kCrcTable[1] == 0xC0C1 && kCrcTable[255] == 0x4040);
} // namespace

ModbusCrcBytes modbusCrc(const std::uint8_t* bytes, std::uint16_t length) {
    std::uint8_t crcLow = 0xFF;
    std::uint8_t crcHigh = 0xFF;
    for (std::uint16_t k = 0; k < length; ++k) {
        // For a first byte 0x01 the index is 0x01 ^ 0xFF = 0xFE and the entry 0x8081, so low
        // becomes 0xFF ^ 0x81 = 0x7E and high 0x80.
        const std::uint16_t entry = kCrcTable[bytes[k] ^ crcLow];
        crcLow = static_cast<std::uint8_t>(crcHigh ^ (entry & 0xFFu));
        crcHigh = static_cast<std::uint8_t>(entry >> 8);
    }
    return {crcLow, crcHigh};
}

// The buffer must have room for length + 2 bytes.
void appendModbusCrc(std::uint8_t* bytes, std::uint16_t length) {
    const ModbusCrcBytes crc = modbusCrc(bytes, length);
    bytes[length] = crc.low;
    bytes[length + 1] = crc.high;
}
