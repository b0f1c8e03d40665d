// What a commissioning report records about one device at one moment: the
// line it is on, the time, every catalogue row with its value text and where
// the value came from, the differences from a compared parameter file, and
// the decoded state. A value the relay was not heard to give (never read in
// this connection, or its read failed) has no value text, only the mark.
#pragma once

#include "model/DeviceValues.h"
#include "model/ParameterFile.h"
#include "model/ParameterTableRow.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

// What a report is made from. `values` is one snapshot of the device.
struct ReportSource {
    int deviceNumber = -1; // the configurator's device 0..7; -1 leaves it out
    std::string portName;  // "COM3", or a path
    int address = 1;
    int baud = 9600;
    std::time_t time = 0;
    DeviceValues values;
    // The compared parameter file, when there is one.
    std::optional<ParameterValues> file;
    std::string fileName;
    // Whether `values` holds a state and an analog reply of this connection.
    bool stateKnown = false;
};

struct ReportDifference {
    std::string identifier;
    std::string name;
    std::string deviceText; // the device's value text, or the mark of a value not read
    std::string fileText;
    bool writable = false;
};

struct ReportStateItem {
    std::string name;
    std::string value;
};

struct CommissioningReport {
    int deviceNumber = -1;
    std::string portName;
    int address = 1;
    int baud = 9600;
    std::string timeText;                      // local time, "18.12.2026 21:40:05"
    std::vector<ParameterTableRow> parameters; // all catalogue rows in row order
    int unknownValues = 0;                     // non-reserved rows without a value from the relay or here
    bool compared = false;
    std::string fileName;
    std::vector<ReportDifference> differences;
    bool stateKnown = false;
    std::vector<ReportStateItem> state;
};

// The value text that stands for a value not heard from the relay.
inline constexpr const char* kValueNotReadText = "не считан";

// Whether the record holds a value for the row at all: one read, written,
// edited or loaded; not one never read or whose read failed.
bool reportHasValue(ParameterState state);

CommissioningReport assembleCommissioningReport(const ReportSource& source);

// "DD.MM.YYYY HH:MM:SS" of `time` in local time.
std::string reportTimeText(std::time_t time);
