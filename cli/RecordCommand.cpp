// zeltctl record: records up to four signals of a relay on a 100 ms tick, as
// the oscilloscope does, and saves them as an .osc file.
#include "cli/DeviceSession.h"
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

void setUpTraces(ScopeState& scope, const std::vector<int>& sources, const DeviceValues& values) {
    for (std::size_t k = 0; k < sources.size(); ++k) {
        ScopeTrace& trace = scope.traces[k];
        trace.enabled = true;
        trace.active = k == 0;
        trace.source = sources[k];
        trace.colour = kTraceColours[k];
        readSignal(values, static_cast<std::uint8_t>(sources[k]), trace.fullScale, trace.decimals, trace.units);
    }
}

void showProgress(const ScopeState& scope, int divisor) {
    const long seconds = scope.elapsedTicks / 10;
    std::fprintf(stderr, "\relapsed %02ld:%02ld:%02ld, samples %d (every %.1f s)", seconds / 3600, seconds / 60 % 60,
                 seconds % 60, scope.traces[0].buffer.size(), divisor / 10.0);
}

// Ticks every 100 ms until the length is reached or the user interrupts.
void recordUntilDone(DeviceRecord& device, int divisor, int limitTicks) {
    ScopeState& scope = device.scope;
    auto next = std::chrono::steady_clock::now();
    while (!interrupted()) {
        next += std::chrono::milliseconds(100);
        std::this_thread::sleep_until(next);
        if (acquisitionTick(scope, device.values(), divisor, limitTicks))
            break;
        if (scope.elapsedTicks % 10 == 0)
            showProgress(scope, divisor);
    }
    stopRecording(scope);
    showProgress(scope, divisor);
    std::fprintf(stderr, "\n");
}

int runRecord(const CliArgs& args) {
    const auto sourceList = optionValue(args, "--trace");
    const auto out = optionValue(args, "--out");
    if (!sourceList || !out)
        throw UsageError{"--trace SOURCES and --out FILE.osc are required"};
    const std::vector<int> sources = parseSources(*sourceList);
    const int rateRow = static_cast<int>(numericOption(args, "--rate", 0, kScanRateCount - 1, 0));
    const int lengthRow = static_cast<int>(numericOption(args, "--length", 0, kRecordLengthCount - 1, 0));

    CliArgs lineArgs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--trace") {
            ++i;
            continue;
        }
        lineArgs.push_back(args[i] == "--line-trace" ? "--trace" : args[i]);
    }
    installInterruptHandler();
    DeviceSession session(parseLineOptions(lineArgs));
    if (!session.connect())
        return kExitOpenFailed;
    DeviceRecord& device = session.record();
    for (int number : {0x30, 0x31})
        if (!session.readParameter(number))
            std::fprintf(stderr, "zeltctl record: parameter П%02X got no reply; the current scale uses 0 for it\n",
                         number);
    session.waitForFreshPoll(3000);
    setUpTraces(device.scope, sources, device.values());
    startRecording(device.scope);
    recordUntilDone(device, scanRateDivisor(rateRow), recordLengthTicks(lengthRow));

    const OscillogramFileResult saved = device.saveOscillogramFile(*out);
    if (!saved.ok()) {
        std::fprintf(stderr, "zeltctl record: cannot write %s: %s\n", out->c_str(), saved.description().c_str());
        return 1;
    }
    return 0;
}

CommandRegistration registration{
    {"record",
     "record --trace SOURCE[,SOURCE...] [--rate ROW] [--length ROW] --out FILE.osc [--port COMn|PATH] "
     "[--address A] [--baud B] [--line-trace]",
     runRecord}};
} // namespace
