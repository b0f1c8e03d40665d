/*
 * Walks the catalogue in row order, sets a device's stored bytes against a parameter file's and
 * collects the rows that cannot be said to agree. Reserved rows are passed over, and each
 * collected row carries both bytes and whether the file's one may be written.
 */
#include "model/ParameterComparison.h"

#include "model/ParameterTableRow.h"
#include "model/ValueFormat.h"

// The byte and both bounds go through descriptorValue, so a signed row with minimum 0xF6 and
// maximum 0x0A spans -10 to 10 and accepts 0xFB as -5.
bool valueInRange(const ParameterDescriptor& row, std::uint8_t value) {
    const int shown = descriptorValue(row, value);
    return shown >= descriptorValue(row, row.minimum) && shown <= descriptorValue(row, row.maximum);
}

std::vector<ParameterDifference> compareWithFile(const DeviceValues& values, const ParameterValues& file) {
    std::vector<ParameterDifference> differences;
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& descriptor = catalogueRow(row);
        if (descriptor.maximum == 0)
            continue;
        const auto index = static_cast<std::size_t>(row);
        const std::uint8_t deviceValue = values.parameterValues[index];
        // Equal only to a value the device's memory really holds: a byte never
        // read, or whose read or write failed, cannot be said to match.
        const ParameterState state = values.parameterStates[index];
        if (deviceValue == file[index] && state.known() && !state.failed())
            continue;
        // The two bytes can be equal here, when the row's last exchange failed.
        differences.push_back(
            {row, deviceValue, file[index], isWritableRow(descriptor) && valueInRange(descriptor, file[index])});
    }
    return differences;
}

std::string differenceIdentifiers(const std::vector<ParameterDifference>& differences) {
    std::string text;
    for (const ParameterDifference& difference : differences)
        text += (text.empty() ? "" : ", ") + formatParameterNumber(catalogueRow(difference.row).number);
    return text;
}
