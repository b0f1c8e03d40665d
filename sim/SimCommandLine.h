// The options of the zelt-sim program.
#pragma once

#include "sim/SimOptions.h"

#include <stdexcept>
#include <string>

struct SimProgramOptions {
    SimOptions relay;
    bool pty = false;           // --pty (also implied by --com)
    int comNumber = 0;          // --com N: link COMn to the pseudo-terminal; 0 = none
    std::string portPath;       // --port PATH
    int tcpPort = -1;           // --tcp PORT: serve 127.0.0.1:PORT (0 = a free port); -1 = not over TCP
    std::string parametersPath; // --parameters FILE.prm: the memory to start with
    bool help = false;          // --help: print the options and end
    bool version = false;       // --version: print the version and end
};

// A command line the program refuses; main prints it and exits 64.
struct SimUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

SimProgramOptions parseSimCommandLine(int argc, const char* const* argv);
std::string simUsageText();
