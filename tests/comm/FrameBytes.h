// Frames as a test builds them, independently of the code under test.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A well-formed reply to a request of one of the four functions, with the
// given parameter value or state/analog fill byte.
Bytes replyTo(const Bytes& request, std::uint8_t value = 0x2A);
// Appends the Modbus CRC, computed bit by bit (independently of the table).
Bytes withCrc(Bytes frame);
