// zeltctl format FLAGS BYTE: the text of a parameter byte under a flag byte.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "model/ValueFormat.h"

#include <cstdio>

namespace {
// Indexes both operands without a size check, relying on the registration below, which asks for
// exactly two.
int runFormat(const ParsedCommandLine& parsed) {
    const CliArgs& args = parsed.operands();
    // The 0..255 limits on both operands mean that the narrowing casts lose nothing.
    const auto flags = static_cast<std::uint8_t>(numericArgument(args[0], "FLAGS", 0, 255));
    const auto value = static_cast<std::uint8_t>(numericArgument(args[1], "BYTE", 0, 255));
    std::printf("%s\n", formatValue(flags, value).c_str());
    return 0;
}

// Each limit is 2; lowering minOperands would let runFormat() read past the end of its operands.
CommandRegistration formatCommandRegistration{
    {
        .name = "format",
        .operands = "FLAGS BYTE",
        .minOperands = 2,
        .maxOperands = 2,
        .brief = "the text of a parameter byte under a flag byte",
        .summary = "The text of a parameter byte under a flag byte, as the parameter lists show it\n"
                   "(both 0..255, decimal or 0x-hex).",
    },
    runFormat};
} // namespace
