/*
 * Turns one snapshot of a device into the texts of a report. The parameter table is built first,
 * because the differences from a file take their names and device texts from its finished rows.
 * The decoded state comes last, and only when the source says it is known.
 */
#include "model/CommissioningReport.h"

#include "platform/Clock.h"

#include "model/ParameterComparison.h"
#include "model/ValueFormat.h"
#include "state/StateDecoder.h"

namespace {
std::string trimmed(std::string text) {
    // For a text of spaces only, this erases everything; in the next line npos + 1 wraps to 0,
    // which is still a valid position in the empty string.
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}
} // namespace

bool reportHasValue(ParameterState state) { return state.known(); }

std::string reportTimeText(std::time_t time) {
    return formatLocalTime(static_cast<std::int64_t>(time), "%d.%m.%Y %H:%M:%S");
}

CommissioningReport assembleCommissioningReport(const ReportSource& source) {
    CommissioningReport report;
    report.deviceNumber = source.deviceNumber;
    report.portName = source.portName;
    report.address = source.address;
    report.baud = source.baud;
    report.timeText = reportTimeText(source.time);
    const DeviceValues& values = source.values;
    report.parameters.reserve(kParameterCount);
    for (int row = 0; row < kParameterCount; ++row) {
        ParameterTableRow texts = parameterTableRow(values, row);
        // Reserved rows keep their texts and are not counted as unknown. Any other row without a
        // value loses its raw and bit texts too, so no stale byte is shown.
        if (!texts.reserved && !reportHasValue(values.parameterStates[static_cast<std::size_t>(row)])) {
            texts.valueText = kValueNotReadText;
            texts.rawText.clear();
            texts.bitsText.clear();
            ++report.unknownValues;
        } else {
            texts.valueText = trimmed(texts.valueText);
        }
        // Exactly one push for each row keeps the index equal to the catalogue row, which the
        // lookup by difference.row relies on.
        report.parameters.push_back(std::move(texts));
    }
    if (source.file) {
        report.compared = true;
        report.fileName = source.fileName;
        for (const ParameterDifference& difference : compareWithFile(values, *source.file)) {
            const ParameterDescriptor& descriptor = catalogueRow(difference.row);
            const ParameterTableRow& shown = report.parameters[static_cast<std::size_t>(difference.row)];
            // The device text is copied from the table, so a value that was not read shows the
            // mark here as well.
            report.differences.push_back({shown.identifier, shown.name, shown.valueText,
                                          trimmed(formatValue(descriptor.flags, difference.fileValue)),
                                          difference.writable});
        }
    }
    report.stateKnown = source.stateKnown;
    if (source.stateKnown) {
        for (int item = 0; item < stateItemCount(); ++item) {
            ReportStateItem decoded;
            decodeStateItem(values, item, decoded.name, decoded.value);
            report.state.push_back(std::move(decoded));
        }
    }
    return report;
}
