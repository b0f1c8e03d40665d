// zeltctl osc: an oscillogram file's four traces as text, or its samples as
// CSV in each trace's own units.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "model/ValueFormat.h"
#include "platform/Clock.h"
#include "scope/OscillogramFile.h"
#include "scope/ScopeAcquisition.h"
#include "scope/SignalSource.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Loads `path`, or says on stderr why not.
bool loadOrReport(const std::string& path, ScopeTraces& traces, OscillogramFileCounts& counts) {
    const OscillogramFileResult result = loadOscillogramFile(path, traces, &counts);
    if (!result.ok())
        std::fprintf(stderr, "zeltctl osc: %s: %s\n", path.c_str(), result.description().c_str());
    return result.ok();
}

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// ISO 8601 local time with `fraction` (e.g. ".5") after the seconds and the
// zone offset as +hh:mm; the bare number when the calendar cannot hold it.
std::string isoLocalTime(std::int64_t seconds, const std::string& fraction = {}) {
    const std::string base = formatLocalTime(seconds, "%Y-%m-%dT%H:%M:%S");
    std::string zone = formatLocalTime(seconds, "%z");
    if (base.empty() || zone.size() != 5)
        return std::to_string(seconds);
    return base + fraction + zone.insert(3, ":");
}

std::string traceTitle(int k) { return "Луч " + std::to_string(k + 1); }

std::string fullScaleText(const ScopeTrace& trace) {
    return trimmed(formatScaled(trace.fullScale, trace.decimalPlaces()) + trimmed(trace.units));
}

void showTrace(int k, const ScopeTrace& trace, std::int32_t fileCount) {
    std::printf("%s\n", traceTitle(k).c_str());
    std::printf("  enabled     %s\n", trace.enabled ? "yes" : "no");
    std::printf("  active      %s\n", trace.active ? "yes" : "no");
    std::printf("  source      %" PRId32 " %s\n", trace.source,
                signalSourceName(signalNumberOf(trace.source)).c_str());
    std::printf("  offset      %d\n", trace.offsetPosition());
    std::printf("  full scale  %s\n", fullScaleText(trace).c_str());
    std::printf("  colour      0x%06" PRIX32 "\n", trace.colour);
    std::printf("  start time  %s\n", isoLocalTime(trace.startTime).c_str());
    std::printf("  samples     %" PRId32, trace.buffer.size());
    if (fileCount != trace.buffer.size())
        std::printf(" (%" PRId32 " in the file, dropped: the trace is disabled)", fileCount);
    std::printf("\n");
}

int runShow(const ParsedCommandLine& args) {
    ScopeTraces traces;
    OscillogramFileCounts counts{};
    if (!loadOrReport(args.operands().front(), traces, counts))
        return 1;
    for (int k = 0; k < kScopeTraceCount; ++k)
        showTrace(k, traces[k], counts[k]);
    return 0;
}

// A scaled integer with 1..3 decimal places (any other count: none), as the
// plot labels write them but without their trailing blank.
std::string fixedText(std::int64_t value, std::uint8_t decimals) {
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
    std::string text = std::to_string(magnitude);
    if (decimals >= 1 && decimals <= 3) {
        if (text.size() <= decimals)
            text.insert(0, decimals + 1 - text.size(), '0');
        text.insert(text.size() - decimals, ".");
    }
    return value < 0 ? "-" + text : text;
}

// The sample in the trace's units: sample x fullScale / 10000, truncated.
std::string valueText(const ScopeTrace& trace, std::int32_t index) {
    const std::int64_t scaled = std::int64_t{trace.buffer.at(index)} * trace.fullScale / 10000;
    return fixedText(scaled, trace.decimalPlaces());
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string columnTitle(int k, const ScopeTrace& trace) {
    std::string title = traceTitle(k) + ": " + signalSourceName(signalNumberOf(trace.source));
    const std::string units = trimmed(trace.units);
    return csvField(units.empty() ? title : title + " [" + units + "]");
}

// Sample i of a recording falls at start + i x divisor / 10 seconds.
std::string sampleTime(std::int64_t start, std::int32_t index, int divisor) {
    const std::int64_t tenths = std::int64_t{index} * divisor;
    return isoLocalTime(start + tenths / 10, "." + std::to_string(tenths % 10));
}

int runCsv(const ParsedCommandLine& args) {
    const CliArgs& files = args.operands();
    const int divisor = scanRateDivisor(static_cast<int>(numericOption(args, "--rate", 0, kScanRateCount - 1, 0)));
    ScopeTraces traces;
    OscillogramFileCounts counts{};
    if (!loadOrReport(files[0], traces, counts))
        return 1;
    std::vector<int> columns;
    const ScopeTrace* longest = nullptr;
    for (int k = 0; k < kScopeTraceCount; ++k) {
        if (!traces[k].enabled)
            continue;
        columns.push_back(k);
        if (!longest || traces[k].buffer.size() > longest->buffer.size())
            longest = &traces[k];
    }
    std::string line = "time";
    for (int k : columns)
        line += "," + columnTitle(k, traces[k]);
    std::printf("%s\n", line.c_str());
    const std::int32_t rows = longest ? longest->buffer.size() : 0;
    for (std::int32_t i = 0; i < rows; ++i) {
        line = sampleTime(longest->startTime, i, divisor);
        for (int k : columns)
            line += "," + (i < traces[k].buffer.size() ? valueText(traces[k], i) : std::string());
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

CommandRegistration show{
    {
        .name = "osc show",
        .operands = "FILE",
        .minOperands = 1,
        .maxOperands = 1,
        .brief = "an oscillogram file's traces",
        .summary = "An oscillogram file's four traces: state, signal, offset, full scale, colour, start\n"
                   "time and sample count.",
    },
    runShow};
CommandRegistration csv{
    {
        .name = "osc csv",
        .operands = "FILE",
        .minOperands = 1,
        .maxOperands = 1,
        .brief = "an oscillogram file's samples as CSV",
        .summary = "An oscillogram file's samples as CSV, one column per enabled trace in the trace's\n"
                   "own units, with each sample's local time.",
        .options = {{"--rate", "ROW",
                     "the scan rate the samples were taken at: 0 (10 Hz, default) .. 4 "
                     "(1/5 Hz)"}},
    },
    runCsv};

} // namespace
