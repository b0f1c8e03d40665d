// zeltctl: the command line on the configurator's core, for scripted
// commissioning and for looking at a line that misbehaves.
#include "ZeltVersion.h"
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "cli/ExitStatus.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>

namespace {
// The table is a local static, built on first use. Registrations are globals in several source
// files, whose construction order is not fixed across files, so a plain global table might not
// exist yet when the first one runs.
std::vector<CliCommand>& commandTable() {
    static std::vector<CliCommand> table;
    return table;
}

// Gives "prm" for "prm show". Without a space find() returns npos, and substr() then yields the
// whole name.
std::string firstWord(const char* name) {
    const std::string text = name;
    return text.substr(0, text.find(' '));
}

// The forms registered under `word`: one for a plain command, several for
// "prm show", "prm diff" and the like.
std::vector<const CliCommand*> formsOf(const std::string& word) {
    // These point into the table's own storage, so nothing may be registered while they are in
    // use: a growing vector would move its elements.
    std::vector<const CliCommand*> forms;
    for (const CliCommand& command : registeredCommands())
        if (firstWord(command.syntax.name) == word)
            forms.push_back(&command);
    return forms;
}

void printOverview(std::FILE* out) {
    std::fprintf(out, "usage: zeltctl <command> [arguments] [options]\n"
                      "       zeltctl --version\n\ncommands:\n");
    // The map sorts the listing by name, making it independent of registration order. If a name
    // were registered twice, the first entry would be shown.
    std::map<std::string, const char*> forms;
    for (const CliCommand& command : registeredCommands())
        forms.emplace(command.syntax.name, command.syntax.brief);
    for (const auto& [name, brief] : forms)
        std::fprintf(out, "  %-10s %s\n", name.c_str(), brief);
#ifdef _WIN32
    std::fprintf(out, "  %-10s %s\n", "doctor", "not available on Windows (it looks at a Linux serial device)");
#endif
    std::fprintf(out, "\n'zeltctl <command> --help' describes a command's arguments and options. An option's\n"
                      "value is the next argument or follows '=' (--port=COM2); it may not be empty or start\n"
                      "with '--', and an option may be given once.\n"
                      "Exit status: 0 done; 1 refused input, a failed file or a reported difference (see each\n"
                      "command); 2 the line or an output file cannot be opened; 3 the relay did not answer\n"
                      "or the link was lost; 64 a wrong command line; 130 state or record interrupted before\n"
                      "there was anything to show or save.\n");
}

// Prints the message, then one syntax line per form. Only the first is labelled "usage:"; the rest
// get six spaces so that they line up under it.
int usageError(const std::string& name, const std::string& message, const std::vector<const CliCommand*>& forms) {
    std::fprintf(stderr, "zeltctl %s: %s\n", name.c_str(), message.c_str());
    for (const CliCommand* form : forms)
        std::fprintf(stderr, "%s %s\n", form == forms.front() ? "usage:" : "      ", usageLine(form->syntax).c_str());
    std::fprintf(stderr, "'zeltctl %s --help' describes the options.\n", name.c_str());
    return kExitUsage;
}

// A command of several forms named without its form: "zeltctl prm --help"
// describes them all, anything else is a usage error.
int runFormless(const std::string& word, const CliArgs& rest, const std::vector<const CliCommand*>& forms) {
    if (!rest.empty() && rest.front() == "--help") {
        for (const CliCommand* form : forms)
            std::printf("%s%s", form == forms.front() ? "" : "\n", helpText(form->syntax).c_str());
        return 0;
    }
    std::string names;
    // Cuts the word and its space off each name, so "prm show" and "prm diff" give "show or diff".
    // A word must therefore not be registered both alone and with forms: substr() would start past
    // the end of the bare name and throw.
    for (const CliCommand* form : forms)
        names += (names.empty() ? "" : " or ") + std::string(form->syntax.name).substr(word.size() + 1);
    return usageError(word, rest.empty() ? "missing subcommand: " + names : "unknown subcommand " + rest.front(),
                      forms);
}

// Help is answered before the command runs. The try block covers the run as well as the parsing,
// so a command function may itself throw UsageError for a bad argument; other exceptions pass on
// to main().
int runForm(const CliCommand& command, const CliArgs& args) {
    try {
        const ParsedCommandLine parsed = parseCommandLine(command.syntax, args);
        if (parsed.helpRequested()) {
            std::printf("%s", helpText(command.syntax).c_str());
            return 0;
        }
        return command.run(parsed);
    } catch (const UsageError& error) {
        return usageError(command.syntax.name, error.message, {&command});
    }
}

// Takes its own copy of the arguments because the help form rewrites them. The overview goes to
// stdout when asked for, but to stderr with kExitUsage when the command is missing or unknown.
int dispatch(CliArgs args) {
    if (args.empty()) {
        printOverview(stderr);
        return kExitUsage;
    }
    if (args.front() == "--version") {
        if (args.size() > 1) {
            std::fprintf(stderr, "zeltctl: --version takes no arguments\nusage: zeltctl --version\n");
            return kExitUsage;
        }
        std::printf("zeltctl %s\n", ZELT_VERSION);
        return 0;
    }
    if (args.front() == "--help" || args.front() == "help") {
        if (args.size() == 1) {
            printOverview(stdout);
            return 0;
        }
        // "zeltctl help prm diff" is "zeltctl prm diff --help".
        args.erase(args.begin());
        // With "help prm diff" the list becomes "prm", "diff", "--help", and the form receives
        // just "--help". With "help prm" the flag lands directly after the word, and runFormless()
        // describes all the forms.
        args.push_back("--help");
    }
    const std::string word = args.front();
    const std::vector<const CliCommand*> forms = formsOf(word);
    if (forms.empty()) {
        std::fprintf(stderr, "zeltctl: unknown command '%s'\n", word.c_str());
        printOverview(stderr);
        return kExitUsage;
    }
    const CliArgs rest(args.begin() + 1, args.end());
    // The name is compared as well as the count, because a lone form such as "prm show" must still
    // be given its second word.
    if (forms.size() == 1 && word == forms.front()->syntax.name)
        return runForm(*forms.front(), rest);
    // The second word is used up by the match, so the form sees only what follows it.
    for (const CliCommand* form : forms)
        if (!rest.empty() && std::string(form->syntax.name) == word + " " + rest.front())
            return runForm(*form, CliArgs(rest.begin() + 1, rest.end()));
    return runFormless(word, rest, forms);
}
} // namespace

// Runs during static initialisation for the registration objects at namespace scope, before
// dispatch() looks anything up.
CommandRegistration::CommandRegistration(CommandSyntax syntax, CommandFunction run) {
    commandTable().push_back({std::move(syntax), run});
}

const std::vector<CliCommand>& registeredCommands() { return commandTable(); }

int main(int argc, char** argv) {
    try {
        return dispatch(CliArgs(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        // Turns an escaped exception into a message and kExitSoftware, where it would otherwise
        // terminate the program.
        std::fprintf(stderr, "zeltctl: internal error: %s\n", error.what());
        return kExitSoftware;
    }
}
