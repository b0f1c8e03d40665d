// Turns a snapshot of a device's polled state, three of its parameters and its
// link condition into the eight texts of the device state panel. A pure
// function of the snapshot: it keeps no state. Since the snapshot is one
// consistent copy, the two halves of each 32-bit counter come from one reply.
#pragma once

#include "model/DeviceValues.h"

#include <cstdint>
#include <string>

enum class StateItem : std::uint8_t {
    PhaseCurrentA = 0,
    PhaseCurrentB = 1,
    PhaseCurrentC = 2,
    AverageCurrent = 3,
    DeviceCondition = 4,
    LinkCondition = 5,
    MotorHours = 6,
    MotorRunTime = 7,
};

inline constexpr int kStateItemCount = 8;

// The number of state items a record shows: 8.
int stateItemCount();

// The currents are scaled by parameters 0x30, 0x31 and 0x32; until the relay
// has given all three in this connection (read, or written and confirmed),
// a current's value is "не считан" instead of a number, and its note names
// the parameters still missing ("не считаны П30, П31, П32").
//
// Whether item `code` shows what the relay reports now: the link condition
// always; the device condition with a state reply of this connection; the
// currents and counters with an analog one (DeviceValues::stateFresh and
// analogFresh).
bool stateItemFresh(const DeviceValues& values, int code);

// All four texts are cleared first. For codes 0..7 the name and value are
// filled and the result is true (identifier and, but for that case, note
// stay empty); any other code leaves every text empty and returns false.
bool decodeStateItem(const DeviceValues& values, int code, std::string& identifier, std::string& name,
                     std::string& value, std::string& note);
bool decodeStateItem(const DeviceValues& values, int code, std::string& name, std::string& value);
