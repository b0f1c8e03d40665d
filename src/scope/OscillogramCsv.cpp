/*
 * Builds the CSV text of a recording. oscillogramCsv picks the enabled traces and the longest of
 * them, which sets the number of rows and their start time, then fills the rows from sampleTime
 * and valueText. Values and times are computed in integers and the decimal point is put in as
 * text, so no floating-point rounding shows. The column titles, which carry free text such as
 * units, go through csvField for quoting.
 */
#include "scope/OscillogramCsv.h"

#include "platform/Clock.h"
#include "scope/SignalSource.h"

#include <vector>

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A scaled integer with 1..3 decimal places (any other count: none), as the
// plot labels write them but without their trailing blank.
std::string fixedText(std::int64_t value, std::uint8_t decimals) {
    // Negated as unsigned, because the lowest int64 has no positive counterpart.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string text = std::to_string(magnitude);
    if (decimals >= 1 && decimals <= 3) {
        // Zeros are added until one digit stands before the point: 5 with 2 decimals becomes
        // "005", then "0.05".
        if (text.size() <= decimals)
            text.insert(0, decimals + 1 - text.size(), '0');
        text.insert(text.size() - decimals, ".");
    }
    return value < 0 ? "-" + text : text;
}

// The sample in the trace's units: sample x fullScale / 10000, truncated.
std::string valueText(const ScopeTrace& trace, std::int32_t index) {
    // Multiplied in 64 bits before dividing, to keep the digits: sample 5000 at full scale 200
    // gives 100, written "10.0" with one decimal.
    const std::int64_t scaled = std::int64_t{trace.buffer.at(index)} * trace.fullScale / 10000;
    return fixedText(scaled, trace.decimalPlaces());
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    // A quote inside the quoted field is doubled, so that it does not end the field.
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string columnTitle(int k, const ScopeTrace& trace) {
    std::string title = "Луч " + std::to_string(k + 1) + ": " + signalSourceName(signalNumberOf(trace.source));
    if (!trace.scaleKnown)
        return csvField(title + " [предел не считан]");
    const std::string units = trimmed(trace.units);
    return csvField(units.empty() ? title : title + " [" + units + "]");
}

// Sample i of a recording falls at start + i x divisor / 10 seconds.
std::string sampleTime(std::int64_t start, std::int32_t index, int divisor) {
    // Sample 7 at divisor 5 is 35 tenths after the start: 3 whole seconds go to the calendar and
    // ".5" is added as text.
    const std::int64_t tenths = std::int64_t{index} * divisor;
    return isoLocalTime(start + tenths / 10, "." + std::to_string(tenths % 10));
}

} // namespace

std::string isoLocalTime(std::int64_t seconds, const std::string& fraction) {
    const std::string base = formatLocalTime(seconds, "%Y-%m-%dT%H:%M:%S");
    std::string zone = formatLocalTime(seconds, "%z");
    if (base.empty() || zone.size() != 5)
        return std::to_string(seconds);
    // `%z` gives "+0300"; the colon goes in after the third character, making "+03:00".
    return base + fraction + zone.insert(3, ":");
}

std::string oscillogramCsv(const ScopeTraces& traces, int divisor) {
    std::vector<int> columns;
    const ScopeTrace* longest = nullptr;
    for (int k = 0; k < kScopeTraceCount; ++k) {
        const ScopeTrace& trace = traces[static_cast<std::size_t>(k)];
        if (!trace.enabled)
            continue;
        columns.push_back(k);
        // On equal lengths the first trace stays, and its start time dates the rows.
        if (!longest || trace.buffer.size() > longest->buffer.size())
            longest = &trace;
    }
    std::string csv = "time";
    for (int k : columns)
        csv += "," + columnTitle(k, traces[static_cast<std::size_t>(k)]);
    csv += "\n";
    // With no enabled trace the text is the header "time" alone.
    const std::int32_t rows = longest ? longest->buffer.size() : 0;
    for (std::int32_t i = 0; i < rows; ++i) {
        csv += sampleTime(longest->startTime, i, divisor);
        for (int k : columns) {
            const ScopeTrace& trace = traces[static_cast<std::size_t>(k)];
            csv += ",";
            // Without its scale a sample has no value in units: the cell stays empty.
            if (i < trace.buffer.size() && trace.scaleKnown)
                csv += valueText(trace, i);
        }
        csv += "\n";
    }
    return csv;
}
