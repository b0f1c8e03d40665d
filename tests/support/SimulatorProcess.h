// The zelt-sim program run as a child process with its stdout on a pipe.
#pragma once

#include "ProgramRun.h"

#include <string>
#include <sys/types.h>
#include <vector>

class SimulatorProcess {
public:
    // Starts zelt-sim with `args`, its environment changed by `environment`.
    explicit SimulatorProcess(const std::vector<std::string>& args, const EnvironmentOverrides& environment = {});
    ~SimulatorProcess(); // kills a child still running
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The next stdout line, or "" after `timeoutMs` or at end of output.
    std::string readLine(int timeoutMs = 5000);
    // Reads stdout up to the "PTY <path>" line (or "TCP tcp://..." for --tcp);
    // the path, or "" when none came within `timeoutMs`. ptyPath() keeps it.
    const std::string& waitForPty(int timeoutMs = 5000);
    const std::string& ptyPath() const { return ptyPath_; }

    void signal(int number);
    // Exit status, -1 if still running after `timeoutMs`, 128+n when killed by signal n.
    int wait(int timeoutMs = 5000);
    // SIGTERM, then wait(timeoutMs).
    int stop(int timeoutMs = 5000);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    std::string ptyPath_;
    bool exited_ = false;
    int exitStatus_ = -1;
};

// Where the build put zelt-sim.
std::string simulatorProgramPath();
