// A subcommand's arguments parsed against its CommandSyntax. Parsing is strict:
// an unknown option, a repeated one, a missing or empty value (or one that
// starts with "--"), a flag given a value, a missing required option or a
// wrong number of operands is a UsageError. "--help" anywhere asks for the
// help text instead.
#pragma once

#include "cli/CliCommand.h"
#include "cli/CommandSyntax.h"

#include <map>
#include <optional>
#include <string>

class ParsedCommandLine {
public:
    bool helpRequested() const { return help_; }
    // The value of a valued option, or nullopt when it was not given.
    std::optional<std::string> value(const std::string& name) const;
    // Whether a flag (or a valued option) was given.
    bool has(const std::string& name) const;
    const CliArgs& operands() const { return operands_; }

private:
    friend ParsedCommandLine parseCommandLine(const CommandSyntax& syntax, const CliArgs& args);
    // Asking for an option the syntax does not declare is a programming error.
    void checkDeclared(const std::string& name) const;

    const CommandSyntax* syntax_ = nullptr;
    bool help_ = false;
    std::map<std::string, std::string> given_; // flags map to ""
    CliArgs operands_;
};

ParsedCommandLine parseCommandLine(const CommandSyntax& syntax, const CliArgs& args);

// "zeltctl read-all [--out FILE.prm] [--port COMn|PATH] ..."
std::string usageLine(const CommandSyntax& syntax);
// The usage line, the summary and one line per option.
std::string helpText(const CommandSyntax& syntax);
