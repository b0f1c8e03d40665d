/*
 * Chooses a reply by the request's second byte, the function code, and closes it with a checksum.
 * An empty result stands for no reply: the request was under two bytes long or had another
 * function code. The request's own checksum is not examined.
 */
#include "FrameBytes.h"

#include <algorithm>

Bytes withCrc(Bytes frame) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t byte : frame) {
        crc ^= byte;
        // Shifts right and uses the reversed polynomial, as Modbus takes the lowest bit first.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    // Modbus sends the checksum's low byte first, unlike its other 16-bit fields.
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

Bytes replyTo(const Bytes& request, std::uint8_t value) {
    if (request.size() < 2)
        return {};
    const std::uint8_t address = request[0];
    switch (request[1]) {
    case 0x03:
        return withCrc({address, 0x03, 0x02, 0x00, value});
    case 0x10:
        // The reply to a write repeats the request's first six bytes; the minimum keeps a shorter
        // request from being read past its end.
        return withCrc(Bytes(request.begin(), request.begin() + std::min<std::size_t>(6, request.size())));
    case 0x40: {
        Bytes frame{address, 0x40};
        frame.insert(frame.end(), 32, value);
        return withCrc(frame);
    }
    case 0x42: {
        Bytes frame{address, 0x42};
        frame.insert(frame.end(), 64, value);
        return withCrc(frame);
    }
    default:
        return {};
    }
}
