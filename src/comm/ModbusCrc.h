// Modbus CRC-16 of the serial-line standard: reflected polynomial 0xA001,
// initial value 0xFFFF, no final inversion; the frame carries the low byte
// first.
#pragma once

#include <cstdint>

struct ModbusCrcBytes {
    std::uint8_t low;
    std::uint8_t high;
};

ModbusCrcBytes modbusCrc(const std::uint8_t* bytes, std::uint16_t length);

// Writes the CRC of bytes[0 .. length-1] into bytes[length] and bytes[length+1].
void appendModbusCrc(std::uint8_t* bytes, std::uint16_t length);
