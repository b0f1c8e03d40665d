// Values of zeltctl's options and operands, checked into their ranges.
#pragma once

#include "cli/CommandLine.h"

#include <optional>
#include <string>

// Decimal or 0x-hex integer; nullopt on anything else (trailing junk included).
std::optional<long> parseNumber(const std::string& text);

// A numeric operand within [low, high]; `what` names it in the usage error.
long numericArgument(const std::string& text, const std::string& what, long low, long high);

// A numeric option within [low, high], or `fallback` when absent.
long numericOption(const ParsedCommandLine& args, const std::string& name, long low, long high, long fallback);

// The values of lineOptionSyntaxes(traceName).
struct LineOptions {
    int comNumber = 1;      // used when devicePath is empty
    std::string devicePath; // a tty path given directly
    int address = 1;
    int baud = 9600;
    int speedIndex = 0;
    bool trace = false;
};
LineOptions parseLineOptions(const ParsedCommandLine& args, const char* traceName = "--trace");
