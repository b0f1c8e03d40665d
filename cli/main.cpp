// zeltctl: the command line on the configurator's core, for scripted
// commissioning and for looking at a line that misbehaves.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"

#include <cstdio>
#include <cstring>

namespace {
std::vector<CliCommand>& commandTable() {
    static std::vector<CliCommand> table;
    return table;
}

void printUsage(std::FILE* out) {
    std::fprintf(out, "usage: zeltctl <command> [options]\n\ncommands:\n");
    for (const CliCommand& command : registeredCommands())
        std::fprintf(out, "  zeltctl %s\n", command.usage);
}
} // namespace

CommandRegistration::CommandRegistration(CliCommand command) { commandTable().push_back(command); }

const std::vector<CliCommand>& registeredCommands() { return commandTable(); }

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "help")) {
        printUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 64 : 0;
    }
    for (const CliCommand& command : registeredCommands()) {
        if (std::strcmp(command.name, argv[1]) != 0)
            continue;
        try {
            return command.run(CliArgs(argv + 2, argv + argc));
        } catch (const UsageError& error) {
            std::fprintf(stderr, "zeltctl %s: %s\nusage: zeltctl %s\n", command.name, error.message.c_str(),
                         command.usage);
            return 64;
        }
    }
    std::fprintf(stderr, "zeltctl: unknown command '%s'\n", argv[1]);
    printUsage(stderr);
    return 64;
}
