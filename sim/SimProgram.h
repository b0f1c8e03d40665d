// What both forms of the zelt-sim program share (main.cpp on POSIX systems,
// WindowsMain.cpp on Windows): the command line with --help and --version,
// and the parameter file the relay starts with.
#pragma once

#include "sim/SimCommandLine.h"

#include <cstdint>
#include <functional>

inline constexpr int kSimUsageExit = 64;
inline constexpr int kSimFailureExit = 1;

// Parses the command line, answers --help and --version, and otherwise
// returns what `serve` returns.
int runSimProgram(int argc, char** argv, int (*serve)(const SimProgramOptions&));

// Hands every parameter of the file at `path` to `set` (nothing when the
// path is empty); false, with the reason on stderr, when the file cannot be used.
bool loadStartParameters(const std::string& path, const std::function<void(int number, std::uint8_t value)>& set);
