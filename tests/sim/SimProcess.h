// The zelt-sim program run as a child process with its stdout on a pipe.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class SimProcess {
public:
    // Starts the program with `args`; `configHome` (if not empty) becomes its XDG_CONFIG_HOME.
    SimProcess(const std::vector<std::string>& args, const std::string& configHome = {});
    ~SimProcess(); // kills a child still running

    // The next stdout line, or "" after `timeoutMs` or at end of output.
    std::string readLine(int timeoutMs = 5000);
    void signal(int number);
    // Exit status, -1 if still running after `timeoutMs`, 128+n when killed by signal n.
    int wait(int timeoutMs = 5000);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    bool exited_ = false;
};

std::string simProgramPath();
