// Oscillogram costs for a full 24-hour recording at 10 Hz (864,000 samples per
// trace), each against a baseline measured in the same run:
//   push of 864,000 samples   vs  std::vector<int16_t>::push_back
//   .osc save of four traces  vs  the same bytes written raw (temporary file,
//                                 fsync, rename: the same durability)
//   .osc load of four traces  vs  the same file read raw into one vector
// Peak memory (getrusage ru_maxrss growth) is measured first, each operation
// in a child process of its own so that one cannot hide another's peak; among
// them eight devices recording four traces for 24 hours at 10 Hz through the
// acquisition tick, against the bare 16-bit samples they hold.
// Files go to $ZELT_BENCH_DIR, else the system's temporary folder.
#include "scope/OscillogramFile.h"
#include "scope/ScopeAcquisition.h"

#include <benchmark/benchmark.h>

#include "CollectingReporter.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSamples = 864000;

fs::path benchFolder() {
    const char* dir = std::getenv("ZELT_BENCH_DIR");
    return dir ? fs::path(dir) : fs::temp_directory_path();
}
// The static is set on the first call, so the process id in the name is that of whichever process
// calls first. A forked child inherits a path that is already set; one set inside a child would
// name a file the parent never looks at.
const fs::path& benchFile() {
    static const fs::path path = benchFolder() / ("scope-bench-" + std::to_string(::getpid()) + ".osc");
    return path;
}
const fs::path& rawFile() {
    static const fs::path path = benchFolder() / ("scope-bench-" + std::to_string(::getpid()) + ".raw");
    return path;
}

// A repeating ramp from 0 to 20000, which fits 16 bits: i = 541 gives 20017 % 20001 = 16. The
// largest product used here is about 32 million, well inside int.
std::int16_t sampleAt(int i) { return static_cast<std::int16_t>((i * 37) % 20001); }

ScopeTraces fullTraces() {
    ScopeTraces traces;
    for (int k = 0; k < kScopeTraceCount; ++k) {
        traces[k].enabled = true;
        traces[k].source = k;
        // Each trace is the same ramp started k samples later, so the traces differ: trace 0
        // starts at 0, trace 1 at 37, trace 2 at 74.
        for (int i = 0; i < kSamples; ++i)
            traces[k].push(sampleAt(i + k));
    }
    return traces;
}

// Returns the bytes actually read: an empty vector when the file cannot be opened or sized, a
// shorter one when reading stops early.
std::vector<std::uint8_t> readRaw(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    std::vector<std::uint8_t> bytes;
    if (fd >= 0 && ::fstat(fd, &info) == 0) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        // One read may deliver less than asked for, so the loop continues from `done` until the
        // size from fstat is reached, or end of file or an error ends it.
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        bytes.resize(done);
    }
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

void BM_VectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::int16_t> samples;
        for (int i = 0; i < kSamples; ++i)
            samples.push_back(sampleAt(i));
        benchmark::DoNotOptimize(samples.data());
        // Overwritten on each iteration, so the report shows the last vector's capacity.
        state.counters["capacity_bytes"] = static_cast<double>(samples.capacity() * sizeof(std::int16_t));
    }
}

void BM_OscillogramBufferPush(benchmark::State& state) {
    for (auto _ : state) {
        OscillogramBuffer buffer;
        for (int i = 0; i < kSamples; ++i)
            buffer.push(sampleAt(i));
        benchmark::DoNotOptimize(buffer.data());
        state.counters["capacity_bytes"] = static_cast<double>(buffer.capacity()) * sizeof(std::int16_t);
    }
}

void BM_RawSave(benchmark::State& state) {
    // Encoded before the timed loop, so the baseline pays only for writing the finished bytes.
    const std::vector<std::uint8_t> bytes = encodeOscillogram(fullTraces());
    for (auto _ : state)
        if (saveFileAtomically(rawFile(), bytes).failedStep != FileSaveStep::Done)
            state.SkipWithError("raw save failed");
}

void BM_OscSave(benchmark::State& state) {
    const ScopeTraces traces = fullTraces();
    for (auto _ : state)
        if (!saveOscillogramFile(benchFile(), traces).ok())
            state.SkipWithError("save failed");
}

// Reads the .osc file, not the .raw one, so both load benchmarks see the same bytes. The file is
// already there from measurePeaks, and BM_OscSave rewrites it when it runs.
void BM_RawLoad(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(readRaw(benchFile()).data());
}

void BM_OscLoad(benchmark::State& state) {
    for (auto _ : state) {
        // Declared inside the loop so that every iteration loads into new traces and their
        // allocation is part of the time.
        ScopeTraces traces;
        if (!loadOscillogramFile(benchFile(), traces).ok())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(traces[3].buffer.data());
    }
}

// printSummary takes the stored times as microseconds, and ratio divides them without converting,
// so a change of unit here must be carried through there.
BENCHMARK(BM_VectorPushBack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OscillogramBufferPush)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OscSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OscLoad)->Unit(benchmark::kMicrosecond);

// The highest resident size so far, which Linux reports in KiB. It never falls when memory is
// freed, so a second measurement in the same process would show only growth beyond the first peak.
long peakKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs `prepare` then `measured` in a child; the child's peak growth during
// `measured`, in KiB, or -1.
template <class Prepare, class Measured>
long peakGrowthKiB(Prepare prepare, Measured measured) {
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Built before the first reading, so the prepared data is not counted as growth. Only what
        // `measured` needs above the peak reached by then shows up.
        auto prepared = prepare();
        const long before = peakKiB();
        measured(prepared);
        // The child leaves through _exit, which skips the exit handlers and the flushing of stdio
        // buffers copied from the parent.
        const long growth = peakKiB() - before;
        ::_exit(::write(channel[1], &growth, sizeof growth) == sizeof growth ? 0 : 1);
    }
    ::close(channel[1]);
    long growth = -1;
    // The parent has closed its own write end, so a child that dies without writing gives end of
    // file here, and the result is -1 instead of an endless wait.
    if (pid < 0 || ::read(channel[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(channel[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return growth;
}

// Peak growths in KiB, each -1 when its child could not be started or delivered no result.
struct Peaks {
    long rawRead, load, save, eightDevices;
};

// 864,000 ticks of eight connected devices, four traces each.
void recordEightDays() {
    std::vector<ScopeState> devices(kScopeDeviceCount);
    ScopeReadings values;
    values.linkState = 1;
    for (ScopeState& scope : devices) {
        for (ScopeTrace& trace : scope.traces)
            trace.enabled = true;
        startRecording(scope, 0);
    }
    for (int tick = 0; tick < kSamples; ++tick) {
        // The remainder keeps the value within 0 to 32767, so the cast loses nothing: tick 886
        // gives 32782 % 32768 = 14.
        values.analogValues[3] = static_cast<std::int16_t>(tick * 37 % 32768);
        for (ScopeState& scope : devices)
            acquisitionTick(scope, values, scanRateDivisor(0), recordLengthTicks(4));
    }
    benchmark::DoNotOptimize(devices.data());
}

Peaks measurePeaks() {
    // Returns a dummy int because peakGrowthKiB stores the result of `prepare` and passes it on,
    // which void would not allow.
    const auto nothing = [] { return 0; };
    // Run for the file it leaves behind, not for its result: the raw read and load below need it.
    // Building the traces in a child also keeps them out of the parent's memory, which later
    // children inherit.
    peakGrowthKiB([] { return fullTraces(); },
                  [](const ScopeTraces& traces) { saveOscillogramFile(benchFile(), traces); });
    Peaks peaks{};
    peaks.rawRead = peakGrowthKiB(nothing, [](int) { benchmark::DoNotOptimize(readRaw(benchFile()).data()); });
    peaks.load = peakGrowthKiB(nothing, [](int) {
        ScopeTraces traces;
        loadOscillogramFile(benchFile(), traces);
        benchmark::DoNotOptimize(traces[0].buffer.data());
    });
    peaks.save = peakGrowthKiB([] { return fullTraces(); },
                               [](const ScopeTraces& traces) { saveOscillogramFile(benchFile(), traces); });
    peaks.eightDevices = peakGrowthKiB(nothing, [](int) { recordEightDays(); });
    return peaks;
}

// Gives 0 when either benchmark has no stored time, for example because it was filtered out or
// failed, or when the baseline is not positive.
double ratio(const CollectingReporter& r, const char* measured, const char* baseline) {
    const auto m = r.realTime.find(measured), b = r.realTime.find(baseline);
    return m == r.realTime.end() || b == r.realTime.end() || b->second <= 0 ? 0.0 : m->second / b->second;
}

void printSummary(const CollectingReporter& r, const Peaks& peaks) {
    const double fileKiB = static_cast<double>(fs::file_size(benchFile())) / 1024.0;
    // Microseconds for all samples together; times 1000 and divided by kSamples it becomes
    // nanoseconds per sample, so 1728 us prints as 2.00 ns.
    const double push = r.realTime.count("BM_OscillogramBufferPush") ? r.realTime.at("BM_OscillogramBufferPush") : 0;
    std::printf("\nSummary (%d samples per trace, file %.0f KiB in %s)\n", kSamples, fileKiB, benchFolder().c_str());
    std::printf("  push:  %.2f ns per sample, %.2fx std::vector push_back; capacity %d samples\n",
                push * 1000.0 / kSamples, ratio(r, "BM_OscillogramBufferPush", "BM_VectorPushBack"), 1 << 20);
    std::printf("  save:  %.2fx raw atomic write of the same bytes; peak growth %ld KiB = %.2fx file size\n",
                ratio(r, "BM_OscSave", "BM_RawSave"), peaks.save, peaks.save / fileKiB);
    std::printf("  load:  %.2fx raw read into one vector; peak growth %ld KiB = %.2fx the raw read's %ld KiB\n",
                ratio(r, "BM_OscLoad", "BM_RawLoad"), peaks.load,
                peaks.rawRead > 0 ? static_cast<double>(peaks.load) / peaks.rawRead : 0.0, peaks.rawRead);
    // Two bytes per sample: 8 devices x 4 traces x 864,000 samples x 2 bytes is 55,296,000 bytes,
    // or 54,000 KiB. Starting with 8.0 makes the whole product floating point.
    const double bareKiB = 8.0 * kScopeTraceCount * kSamples * 2 / 1024.0;
    std::printf("  eight devices, four traces, 24 h at 10 Hz: peak growth %ld KiB (%.1f MB) = %.2fx the %.0f KiB "
                "of bare samples\n",
                peaks.eightDevices, peaks.eightDevices * 1024.0 / 1e6, peaks.eightDevices / bareKiB, bareKiB);
}

} // namespace

int main(int argc, char** argv) {
    benchFile(); // named after this process, before any child exists
    rawFile();
    const Peaks peaks = measurePeaks(); // before anything else grows this process
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter, peaks);
    benchmark::Shutdown();
    // Removal comes after printSummary, which still asks for the .osc file's size. The error_code
    // form keeps a failed removal from throwing, and the exit status stays 0.
    std::error_code ignored;
    fs::remove(benchFile(), ignored);
    fs::remove(rawFile(), ignored);
    return 0;
}
