// What a zeltctl subcommand accepts, declared once: its operands and its
// options (which take a value and which are flags). The parser, the usage
// line and the --help text all come from this one declaration.
#pragma once

#include <limits>
#include <vector>

struct OptionSyntax {
    const char* name;        // "--port"
    const char* valueName;   // "COMn|PATH"; nullptr for a flag
    const char* description; // one line for --help
    bool required = false;
};
using OptionSyntaxes = std::vector<OptionSyntax>;

inline constexpr int kAnyOperandCount = std::numeric_limits<int>::max();

struct CommandSyntax {
    const char* name;          // "read-all", or two words for a form: "prm diff"
    const char* operands = ""; // the operands as the usage line shows them
    int minOperands = 0;
    int maxOperands = 0;      // kAnyOperandCount: no limit
    const char* brief = "";   // a few words for the list of commands
    const char* summary = ""; // what the command does and its exit statuses, for --help
    OptionSyntaxes options;
};

// Options shared by the commands that talk to a relay. `traceName` is the
// flag that prints the line's traffic ("--trace", or "--line-trace" where
// --trace means something else).
OptionSyntaxes lineOptionSyntaxes(const char* traceName = "--trace");
// `first` followed by `second`.
OptionSyntaxes concatenated(OptionSyntaxes first, const OptionSyntaxes& second);
