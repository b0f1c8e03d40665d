// Measures what the progress window's pumping costs a full parameter read
// against zelt-sim (a separate process, so CPU times are the configurator's):
//  - baseline: readAllParameters without a progress sink (the core's wait);
//  - pumped: the same read through the progress window with the main window
//    shown, so paint and timer events (clock, 100 ms panel refresh) run;
// and reports wall time pumped/baseline, and for each the process CPU time
// and the user-interface thread's CPU time per wall second.
#include "model/CZELTConfigurationDoc.h"

#include "shell/CMainFrame.h"
#include "shell/ProgressDialog.h"
#include "views/CZELTConfigurationView.h"

#include <QApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
struct Simulator {
    pid_t pid = -1;
    std::string pty;
};

Simulator startSimulator() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        execl(ZELT_SIM_PATH, ZELT_SIM_PATH, "--pty", "--wire-time", "--baud", "115200", nullptr);
        _exit(127);
    }
    close(pipeFds[1]);
    std::string line;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(pipeFds[0]);
    return {pid, line.rfind("PTY ", 0) == 0 ? line.substr(4) : std::string()};
}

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
    const Simulator simulator = startSimulator();
    if (simulator.pty.empty()) {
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
    record.port.setLineSettings(1, 4);
    record.port.setDevicePath(simulator.pty);
    int status = 1;
    if (record.connect()) {
        record.setLinkState(1);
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
    kill(simulator.pid, SIGTERM);
    waitpid(simulator.pid, nullptr, 0);
    return status;
}
