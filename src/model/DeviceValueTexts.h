// The texts the group panel shows for one device: its parameters and its live
// values, read from a snapshot of the device's values.
#pragma once

#include "model/DeviceValues.h"
#include "model/ParameterCatalogue.h"
#include "model/ValueFormat.h"

#include <string>

// Parameter `position` of `group`. Clears nameText and valueText first and
// leaves numberText and descriptor untouched on failure (group outside 0..9
// or position outside the group).
bool formatParameter(const DeviceValues& values, int group, int position, std::string& numberText,
                     std::string& nameText, std::string& valueText, const ParameterDescriptor*& descriptor);

// The value of parameter `number` under the given flags; fails for numbers
// outside 0..104 and leaves valueText untouched then.
bool formatParameterValue(const DeviceValues& values, int number, std::uint8_t flags, std::string& valueText);

// Live value `position` of `group`: idText is always empty; valueText is
// "0x%02X" of a state byte or the analog word as a percentage with its unit.
// Clears all three texts first; fails like formatParameter.
bool formatLiveValue(const DeviceValues& values, int group, int position, std::string& idText, std::string& nameText,
                     std::string& valueText);

// What the parameters list notes beside a value the relay is not known to
// hold: one not read in this connection, an edit or a loaded value not yet
// written, or a failed exchange. Empty for a value read or confirmed in this
// connection.
std::string parameterStatusNote(ParameterState state);
