// zeltctl osc: an oscillogram file's four traces as text, or its samples as
// CSV in each trace's own units.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "model/ValueFormat.h"
#include "platform/Clock.h"
#include "scope/OscillogramCsv.h"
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
    // `counts` receives the file's own sample counts, which can exceed what the traces keep.
    const OscillogramFileResult result = loadOscillogramFile(path, traces, &counts);
    if (!result.ok())
        std::fprintf(stderr, "zeltctl osc: %s: %s\n", path.c_str(), result.description().c_str());
    return result.ok();
}

// Strips spaces only, not tabs. For "  4.5 " the first kept index is 2 and the last is 4, so 4 - 2
// + 1 = 3 characters remain. Text that is empty or all spaces returns early, which keeps npos out
// of the arithmetic.
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Traces are counted from 0 in the code and from 1 in the title: index 0 is "Луч 1".
std::string traceTitle(int k) { return "Луч " + std::to_string(k + 1); }

// The units are trimmed on their own so that no gap is left between number and unit; the outer
// call removes padding at the ends.
std::string fullScaleText(const ScopeTrace& trace) {
    return trimmed(formatScaled(trace.fullScale, trace.decimalPlaces()) + trimmed(trace.units));
}

void showTrace(int k, const ScopeTrace& trace, std::int32_t fileCount) {
    std::printf("%s\n", traceTitle(k).c_str());
    std::printf("  enabled     %s\n", trace.enabled ? "yes" : "no");
    std::printf("  active      %s\n", trace.active ? "yes" : "no");
    std::printf("  source      %" PRId32 " %s\n", trace.source, signalSourceName(signalNumberOf(trace.source)).c_str());
    std::printf("  offset      %d\n", trace.offsetPosition());
    std::printf("  full scale  %s\n", fullScaleText(trace).c_str());
    std::printf("  colour      0x%06" PRIX32 "\n", trace.colour);
    std::printf("  start time  %s\n", isoLocalTime(trace.startTime).c_str());
    std::printf("  samples     %" PRId32, trace.buffer.size());
    // The two counts differ when samples in the file were not kept in the buffer; the remark
    // explains why a trace shows fewer than the file holds.
    if (fileCount != trace.buffer.size())
        std::printf(" (%" PRId32 " in the file, dropped: the trace is disabled)", fileCount);
    std::printf("\n");
}

// Loads the whole file before printing anything, so a file that fails to load leaves stdout empty
// and gives status 1.
int runOscShow(const ParsedCommandLine& args) {
    ScopeTraces traces;
    OscillogramFileCounts counts{};
    if (!loadOrReport(args.operands().front(), traces, counts))
        return 1;
    for (int k = 0; k < kScopeTraceCount; ++k)
        showTrace(k, traces[k], counts[k]);
    return 0;
}

int runOscCsv(const ParsedCommandLine& args) {
    const CliArgs& files = args.operands();
    // --rate is a row number, not a frequency; scanRateDivisor() turns it into the divisor the
    // export needs. It is read before the file is loaded, so a wrong rate is reported first.
    const int divisor = scanRateDivisor(static_cast<int>(numericOption(args, "--rate", 0, kScanRateCount - 1, 0)));
    ScopeTraces traces;
    OscillogramFileCounts counts{};
    if (!loadOrReport(files[0], traces, counts))
        return 1;
    // The same text as the main window's export of the same traces.
    const std::string csv = oscillogramCsv(traces, divisor);
    // stdout is buffered, so a full disk may show up only at the flush; both results are checked
    // so that a cut-off CSV does not end with status 0. fwrite() takes the length from the string
    // and needs no terminator.
    if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0) {
        std::perror("zeltctl osc csv");
        return 1;
    }
    return 0;
}

// The name is two words, as is that of "osc csv" below; each form has its own function and its own
// options.
CommandRegistration oscShowRegistration{
    {
        .name = "osc show",
        .operands = "FILE",
        .minOperands = 1,
        .maxOperands = 1,
        .brief = "an oscillogram file's traces",
        .summary = "An oscillogram file's four traces: state, signal, offset, full scale, colour, start\n"
                   "time and sample count.",
    },
    runOscShow};
// Exactly one operand is required, which runOscCsv() relies on when it reads files[0] unchecked.
CommandRegistration oscCsvRegistration{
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
    runOscCsv};

} // namespace
