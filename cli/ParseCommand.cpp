// zeltctl parse NUMBER TEXT: the byte that an entered text stands for, by the
// edit dialog's rule.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "model/ParameterCatalogue.h"
#include "model/ValueParser.h"

#include <cstdio>

namespace {
int runParse(const CliArgs& args) {
    if (args.size() != 2)
        throw UsageError{"expected NUMBER and TEXT"};
    const auto number = static_cast<int>(numericArgument(args[0], "NUMBER", 0, kParameterCount - 1));
    const auto value = parseParameterValue(catalogueRow(numberToRow[number]), args[1]);
    if (!value) {
        std::fprintf(stderr, "%s\n", kInvalidParameterValueText);
        return 1;
    }
    std::printf("%d\n", *value);
    return 0;
}

CommandRegistration reg{{"parse", "parse NUMBER TEXT", runParse}};
} // namespace
