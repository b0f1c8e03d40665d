// Option parsing shared by zeltctl's subcommands.
#pragma once

#include "cli/CliCommand.h"

#include <optional>
#include <string>

// Decimal or 0x-hex integer; nullopt on anything else (trailing junk included).
std::optional<long> parseNumber(const std::string& text);

// The value following `--name` in args, if present.
std::optional<std::string> optionValue(const CliArgs& args, const std::string& name);
bool hasFlag(const CliArgs& args, const std::string& name);
// Arguments that are neither options nor option values. `valued` lists the
// options that take a value.
CliArgs positionalArgs(const CliArgs& args, const std::vector<std::string>& valued);

// Thrown (and caught in main) for a usage error; main prints it and exits 64.
struct UsageError {
    std::string message;
};

// A positional numeric argument within [low, high]; `what` names it in the
// usage error.
long numericArgument(const std::string& text, const std::string& what, long low, long high);

// A numeric option within [low, high], or `fallback` when absent.
long numericOption(const CliArgs& args, const std::string& name, long low, long high, long fallback);

// --port COMn|PATH --address A --baud B --trace
struct LineOptions {
    int comNumber = 1;      // used when devicePath is empty
    std::string devicePath; // a tty path given directly
    int address = 1;
    int baud = 9600;
    int speedIndex = 0;
    bool trace = false;
};
LineOptions parseLineOptions(const CliArgs& args);
inline const std::vector<std::string> kLineOptionNames = {"--port", "--address", "--baud"};
