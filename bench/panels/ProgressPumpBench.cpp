// Measures what the progress window's pumping costs a full parameter read
// against zelt-sim (a separate process, so CPU times are the configurator's):
//  - baseline: readAllParameters without a progress sink (the core's wait);
//  - pumped: the same read through the progress window with the main window
//    shown, so paint and timer events (clock, 100 ms panel refresh) run;
// and reports wall time pumped/baseline, and for each the process CPU time
// and the user-interface thread's CPU time per wall second.
#include "SimulatorProcess.h"
#include "model/CZELTConfigurationDoc.h"

#include "shell/CMainFrame.h"
#include "views/CZELTConfigurationView.h"
#include "views/ProgressDialog.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <thread>

namespace {
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

struct Sample {
    double wallMs = 0;
    double processCpuMs = 0;
    double uiCpuMs = 0;
};

template <class Read>
Sample timeRead(Read read) {
    const double process = processCpuSeconds();
    const double ui = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    read();
    Sample sample;
    sample.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    sample.processCpuMs = (processCpuSeconds() - process) * 1000;
    sample.uiCpuMs = (threadCpuSeconds() - ui) * 1000;
    return sample;
}

void print(const char* name, const Sample& s) {
    std::printf("%-9s wall %6.0f ms, process cpu/wall %.3f, ui thread cpu/wall %.3f\n", name, s.wallMs,
                s.processCpuMs / s.wallMs, s.uiCpuMs / s.wallMs);
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SimulatorProcess simulator({"--pty", "--wire-time", "--baud", "115200"});
    if (simulator.waitForPty().empty()) {
        std::printf("zelt-sim did not start\n");
        return 1;
    }
    MemoryProfile profile;
    CZELTConfigurationDoc document(profile);
    CMainFrame frame(document, profile);
    frame.show();
    frame.GetConfigurationView()->SelectPanel(0, 4, 9); // the group panel refreshes during the read
    DeviceRecord& record = document.devices[0];
    record.modbusAddress = 1;
    int status = 1;
    if (record.connect({1, 4, simulator.ptyPath()})) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Sample baseline = timeRead([&] { record.readAllParameters(nullptr); });
        const Sample pumped = timeRead([&] {
            ProgressDialog progress(&frame);
            record.readAllParameters(progress.sink());
        });
        print("baseline", baseline);
        print("pumped", pumped);
        std::printf("wall pumped/baseline %.3f\n", pumped.wallMs / baseline.wallMs);
        record.disconnect();
        status = 0;
    }
    simulator.stop();
    return status;
}
