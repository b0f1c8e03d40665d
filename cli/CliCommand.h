// zeltctl's subcommands register themselves here: each lives in a file of its
// own and adds one CommandRegistration at namespace scope.
#pragma once

#include <string>
#include <vector>

using CliArgs = std::vector<std::string>;
using CommandFunction = int (*)(const CliArgs& args); // args after the subcommand name

struct CliCommand {
    const char* name;
    const char* usage; // one line, e.g. "catalogue"
    CommandFunction run;
};

struct CommandRegistration {
    explicit CommandRegistration(CliCommand command);
};

const std::vector<CliCommand>& registeredCommands();
