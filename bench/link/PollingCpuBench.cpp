// Eight devices polling their state and analog values, each against its own
// zelt-sim --wire-time process, at 9600 and at 115200 baud:
//  - process CPU time / wall time of this process, which holds the eight
//    ports (targets: 0.03 at 9600, 0.01 at 115200);
//  - pace: wall time / the sum of the floors of the polls answered meanwhile
//    (see PaceFloor.h; target <= 1.05);
//  - how often the process's threads were put on a CPU per answered poll,
//    and, measured in the same run, what one timed 4 ms wait of a worker
//    costs on this machine: the CPU share is about their product.
//
//   polling_cpu_bench [--seconds N] [--baud B]   (default 60 s, both rates)
#include "BenchArgument.h"
#include "PaceFloor.h"
#include "SimulatorProcess.h"
#include "model/CZELTConfigurationDoc.h"
#include "platform/EventWait.h"
#include "platform/TimerSlack.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
// /proc/<task>/schedstat: time on a CPU (ns), time waiting for one, times run.
struct SchedStat {
    double runNs = 0;
    double runs = 0;
};

SchedStat readSchedStat(const std::string& path) {
    SchedStat stat;
    double waiting = 0;
    std::ifstream(path) >> stat.runNs >> waiting >> stat.runs;
    return stat;
}

// Times the threads of this process were run, summed over its threads.
double processRuns() {
    double runs = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] != '.')
            runs += readSchedStat(std::string("/proc/self/task/") + entry->d_name + "/schedstat").runs;
    }
    closedir(tasks);
    return runs;
}

// CPU time of one timed 4 ms wait of a worker thread, in microseconds.
double timedWaitCostUs() {
    constexpr int kWaits = 250;
    double costUs = 0;
    std::thread([&] {
        setThreadTimerSlack(kWorkerTimerSlackNs);
        AutoResetEvent never;
        const SchedStat before = readSchedStat("/proc/thread-self/schedstat");
        for (int i = 0; i < kWaits; ++i)
            sleepUnlessSet(never, 4);
        const SchedStat after = readSchedStat("/proc/thread-self/schedstat");
        costUs = (after.runNs - before.runNs) / 1000.0 / kWaits;
    }).join();
    return costUs;
}

bool measure(int baud, int seconds) {
    std::vector<std::unique_ptr<SimulatorProcess>> simulators;
    for (int i = 0; i < kDeviceCount; ++i) {
        simulators.push_back(std::make_unique<SimulatorProcess>(
            std::vector<std::string>{"--pty", "--wire-time", "--baud", std::to_string(baud)}));
        if (simulators.back()->waitForPty().empty()) {
            std::fprintf(stderr, "%d baud: zelt-sim %d did not start\n", baud, i);
            return false;
        }
    }
    MemoryProfile profile;
    CZELTConfigurationDoc document(profile);
    for (int i = 0; i < kDeviceCount; ++i) {
        DeviceRecord& record = document.devices[i];
        record.modbusAddress = 1;
        if (!record.connect({1, SerialPort::speedIndexForBaud(baud), simulators[i]->ptyPath()})) {
            std::fprintf(stderr, "%d baud: device %d did not connect\n", baud, i);
            return false;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // let polling settle

    std::array<DeviceValues, kDeviceCount> before;
    for (int i = 0; i < kDeviceCount; ++i)
        before[i] = document.devices[i].values();
    const double runsBefore = processRuns();
    const double cpuBefore = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpuMs = (processCpuSeconds() - cpuBefore) * 1000.0;
    const double runs = processRuns() - runsBefore;

    double floorSum = 0;
    unsigned replies = 0;
    int linked = 0;
    for (int i = 0; i < kDeviceCount; ++i) {
        const DeviceValues after = document.devices[i].values();
        const unsigned states = after.stateReplies - before[i].stateReplies;
        const unsigned analogs = after.analogReplies - before[i].analogReplies;
        replies += states + analogs;
        floorSum += states * transactionFloorMs(TransactionKind::ReadState, baud) +
                    analogs * transactionFloorMs(TransactionKind::ReadAnalogValues, baud);
        linked += after.linkState;
    }
    for (DeviceRecord& record : document.devices)
        record.disconnect();
    for (auto& simulator : simulators)
        simulator->stop();
    // floorSum covers all eight devices, each of which ran for the whole wall time.
    std::printf("%6d baud, %d devices, %.1f s: cpu/wall %.4f (%.0f ms CPU), pace wall/floor %.3f, "
                "%u polls answered (%.1f per device and second), %d devices linked at the end\n",
                baud, kDeviceCount, wallMs / 1000.0, cpuMs / wallMs, cpuMs, kDeviceCount * wallMs / floorSum, replies,
                replies / (kDeviceCount * wallMs / 1000.0), linked);
    std::printf("        %.1f thread runs per answered poll, %.1f us CPU per run; "
                "one timed 4 ms wait costs %.1f us CPU here\n",
                replies ? runs / replies : 0.0, runs > 0 ? cpuMs * 1000.0 / runs : 0.0, timedWaitCostUs());
    return true;
}
} // namespace

int main(int argc, char** argv) {
    const int seconds = benchArgument(argc, argv, "--seconds", 60);
    const int onlyBaud = benchArgument(argc, argv, "--baud", 0);
    for (int baud : {9600, 115200}) {
        if (onlyBaud != 0 && onlyBaud != baud)
            continue;
        if (!measure(baud, seconds))
            return 1;
    }
    return 0;
}
