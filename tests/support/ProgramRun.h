// Runs a program to its end and captures its exit code, stdout and stderr.
#pragma once

#include <string>
#include <utility>
#include <vector>

// NAME, VALUE pairs set in a child's environment on top of this process's.
using EnvironmentOverrides = std::vector<std::pair<std::string, std::string>>;

struct RunOptions {
    int interruptAfterMs = -1; // sends SIGINT this long after the start when >= 0
    int killAfterMs = -1;      // sends SIGKILL this long after the start when >= 0
    EnvironmentOverrides environment;
};

struct ProgramResult {
    int exitCode = -1; // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `path` with `args` (not including argv[0]) and waits for it. Its
// stdout and stderr go to files in a temporary folder, so a long output
// cannot block it; stdin is this process's.
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args, const RunOptions& options = {});

// This process's environment with `overrides` replacing or adding variables,
// as NAME=VALUE strings for execve.
std::vector<std::string> environmentWith(const EnvironmentOverrides& overrides);
