// zeltctl's subcommands register themselves here: each lives in a file of its
// own and adds one CommandRegistration per form at namespace scope. main
// parses the arguments against the form's syntax before it runs the form.
#pragma once

#include "cli/CommandSyntax.h"

#include <string>
#include <vector>

using CliArgs = std::vector<std::string>;

class ParsedCommandLine;
using CommandFunction = int (*)(const ParsedCommandLine& args);

// Thrown (and caught in main) for a usage error; main prints it with the
// form's usage line and exits 64.
struct UsageError {
    std::string message;
};

struct CliCommand {
    CommandSyntax syntax;
    CommandFunction run;
};

struct CommandRegistration {
    CommandRegistration(CommandSyntax syntax, CommandFunction run);
};

const std::vector<CliCommand>& registeredCommands();
