// zeltctl parse NUMBER TEXT: the byte that an entered text stands for, by the
// edit dialog's rule.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "model/ParameterCatalogue.h"
#include "model/ValueParser.h"

#include <cstdio>

namespace {
// Prints the byte in decimal on stdout. A refused text goes to stderr with status 1, so a script
// reading stdout gets no output.
int runParse(const ParsedCommandLine& parsed) {
    const CliArgs& args = parsed.operands();
    const auto number = static_cast<int>(numericArgument(args[0], "NUMBER", 0, kParameterCount - 1));
    // The catalogue is addressed by row, not by parameter number, hence the step through
    // numberToRow. The range check above has to come first, as it keeps that index within
    // 0..kParameterCount - 1.
    const auto value = parseParameterValue(catalogueRow(numberToRow[number]), args[1]);
    if (!value) {
        std::fprintf(stderr, "%s\n", kInvalidParameterValueText);
        return 1;
    }
    std::printf("%d\n", *value);
    return 0;
}

// TEXT is a single operand, so a text with spaces must be quoted in the shell.
CommandRegistration parseCommandRegistration{
    {
        .name = "parse",
        .operands = "NUMBER TEXT",
        .minOperands = 2,
        .maxOperands = 2,
        .brief = "the byte that an entered text stands for",
        .summary = "The byte that TEXT stands for as the value of parameter NUMBER (0..104, decimal or\n"
                   "0x-hex), by the edit dialog's rule. Exit status 1 when the dialog would refuse TEXT.",
    },
    runParse};
} // namespace
