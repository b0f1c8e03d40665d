// zeltctl record: records up to four signals of a relay on a 100 ms tick, as
// the oscilloscope does, and saves them as an .osc file.
#include "cli/DeviceSession.h"
#include "cli/OutputFileCheck.h"
#include "platform/Clock.h"
#include "scope/OscillogramFile.h"
#include "scope/ScopeAcquisition.h"
#include "scope/SignalSource.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace {
constexpr std::uint32_t kTraceColours[kScopeTraceCount] = {0x0000FF, 0x00C000, 0xFF0000, 0x00C0C0};

// Turns a list such as "0,3,8" into {0, 3, 8}, keeping order and repeats, since the position in
// the list later picks the trace. A rejected item throws, so on return there are one to
// kScopeTraceCount sources, and setUpTraces relies on that when it indexes the traces and colours.
std::vector<int> parseSources(const std::string& list) {
    std::vector<int> sources;
    std::stringstream stream(list);
    std::string item;
    while (std::getline(stream, item, ',')) {
        const auto number = parseNumber(item);
        if (!number || *number < 0 || *number >= kSignalSourceCount)
            throw UsageError{"signal source must be 0..8, got '" + item + "'"};
        sources.push_back(static_cast<int>(*number));
    }
    if (sources.empty() || sources.size() > kScopeTraceCount)
        throw UsageError{"--trace takes one to four signal sources"};
    return sources;
}

void setUpTraces(ScopeState& scope, const std::vector<int>& sources, const ScopeReadings& readings) {
    // Traces fill from index 0 with no gaps, and just the first is made active. The source is set
    // before storeSignalScale, which is given nothing but the trace and the readings to work from.
    for (std::size_t k = 0; k < sources.size(); ++k) {
        ScopeTrace& trace = scope.traces[k];
        trace.enabled = true;
        trace.active = k == 0;
        trace.source = sources[k];
        trace.colour = kTraceColours[k];
        storeSignalScale(trace, readings);
    }
}

void showProgress(const ScopeState& scope, int divisor) {
    // Ticks are 100 ms, so ten make a second: 36610 ticks give 3661 s, shown as 01:01:01. Trace 0
    // supplies the sample count because it is in use in every recording.
    const long seconds = scope.elapsedTicks / 10;
    std::fprintf(stderr, "\relapsed %02ld:%02ld:%02ld, samples %d (every %.1f s)", seconds / 3600, seconds / 60 % 60,
                 seconds % 60, scope.traces[0].buffer.size(), divisor / 10.0);
}

enum class RecordingEnd { LengthReached, Interrupted, LinkLost };

// Ticks every 100 ms until the length is reached, the user interrupts or the
// link is lost.
RecordingEnd recordUntilDone(DeviceRecord& device, int divisor, int limitTicks) {
    ScopeState& scope = device.scope;
    auto next = std::chrono::steady_clock::now();
    // Leaving by the loop condition sets nothing, so this initial value stands for SIGINT; both
    // breaks overwrite it.
    RecordingEnd end = RecordingEnd::Interrupted;
    while (!interrupted()) {
        // The deadline advances from the previous deadline, not from the current time, so work
        // done in a tick does not add up to drift: after 30 ms of work the sleep lasts about 70
        // ms. After a late tick the following ones come sooner until the schedule is met again.
        next += std::chrono::milliseconds(100);
        std::this_thread::sleep_until(next);
        const ScopeReadings readings = device.values().scopeReadings();
        // Checked before the tick is taken, so no sample is stored from readings without a link.
        if (readings.linkState == 0) {
            end = RecordingEnd::LinkLost;
            break;
        }
        if (acquisitionTick(scope, readings, divisor, limitTicks)) {
            end = RecordingEnd::LengthReached;
            break;
        }
        if (scope.elapsedTicks % 10 == 0)
            showProgress(scope, divisor);
    }
    // Reached from every exit of the loop, so the recording is stopped before the caller saves it,
    // and the last progress line shows the final count.
    stopRecording(scope);
    showProgress(scope, divisor);
    std::fprintf(stderr, "\n");
    return end;
}

int runRecord(const ParsedCommandLine& args) {
    const std::vector<int> sources = parseSources(*args.value("--trace"));
    const std::string out = *args.value("--out");
    const int rateRow = static_cast<int>(numericOption(args, "--rate", 0, kScanRateCount - 1, 0));
    const int lengthRow = static_cast<int>(numericOption(args, "--length", 0, kRecordLengthCount - 1, 0));
    // --trace already names the signals here, so the line's own trace option goes by another name,
    // which must match the one given to lineOptionSyntaxes in the registration.
    const LineOptions line = parseLineOptions(args, "--line-trace");
    // Tested before the relay is contacted, so an unusable path is reported at once and not after
    // a recording of up to 24 h.
    if (const auto problem = outputFileProblem(out)) {
        std::fprintf(stderr, "zeltctl record: cannot write %s: %s\n", out.c_str(), problem->c_str());
        return kExitOpenFailed;
    }

    installInterruptHandler();
    DeviceSession session(line);
    if (!session.connect())
        return kExitOpenFailed;
    DeviceRecord& device = session.record();
    // The current signals are scaled by these: a recording without them would be wrong.
    for (int number : {0x30, 0x31}) {
        if (!session.readParameter(number)) {
            std::fprintf(stderr, "zeltctl record: parameter П%02X was not read; the currents cannot be scaled\n",
                         number);
            return kExitNoReply;
        }
    }
    // setUpTraces scales the traces from the readings, so a fresh reply must be in before it runs.
    const PollWait first = session.waitForFreshPoll();
    if (first == PollWait::Interrupted)
        return kExitInterrupted;
    if (first != PollWait::Fresh) {
        std::fprintf(stderr, "zeltctl record: %s; nothing recorded\n", pollFailureText(first));
        return kExitNoReply;
    }
    setUpTraces(device.scope, sources, device.values().scopeReadings());
    startRecording(device.scope);
    // Both options are row indices, converted here to tick counts: a length of 10 minutes is 600
    // s, or 6000 ticks of 100 ms.
    const RecordingEnd end = recordUntilDone(device, scanRateDivisor(rateRow), recordLengthTicks(lengthRow));
    if (end == RecordingEnd::LinkLost)
        std::fprintf(stderr, "zeltctl record: the link was lost; saving what was recorded\n");

    const OscillogramFileResult saved = device.saveOscillogramFile(out);
    if (!saved.ok()) {
        std::fprintf(stderr, "zeltctl record: cannot write %s: %s\n", out.c_str(), saved.description().c_str());
        return 1;
    }
    // A failed save has already returned 1, so it takes precedence over a lost link.
    return end == RecordingEnd::LinkLost ? kExitNoReply : 0;
}

CommandRegistration recordCommandRegistration{
    {
        .name = "record",
        .brief = "records signals of a relay into an oscillogram file",
        .summary = "Records up to four signals of a relay on a 100 ms tick, as the oscilloscope does, and saves\n"
                   "them as an .osc file. Recording starts on a fresh state and analog reply and ends when the\n"
                   "length is reached or at SIGINT (exit status 0), or when the link is lost (exit status 3);\n"
                   "each saves what was recorded. Exit status 2 when FILE cannot be created or the line cannot\n"
                   "be opened (both checked before recording), 3 when no state and analog reply arrives within\n"
                   "3 s and 130 at SIGINT before recording began (nothing is saved then).",
        .options =
            concatenated({{"--trace", "SOURCE[,SOURCE...]", "one to four signal sources 0..8, one per trace", true},
                          {"--rate", "ROW", "scan rate row: 0 (10 Hz, default) .. 4 (1/5 Hz)"},
                          {"--length", "ROW", "recording length row: 0 (10 min, default) .. 4 (24 h)"},
                          {"--out", "FILE.osc", "where the recording is saved", true}},
                         lineOptionSyntaxes("--line-trace")),
    },
    runRecord};
} // namespace
