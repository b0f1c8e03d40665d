// zeltctl catalogue: the parameter catalogue as tab-separated text.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "model/ParameterCatalogue.h"

#include <cstdio>
#include <string>

namespace {
// A row whose rowGroup is negative belongs to no group and prints as "-", so the column is never
// left empty.
std::string groupText(int row) {
    const int group = rowGroup(row);
    return group < 0 ? "-" : std::to_string(group);
}

int runCatalogue(const ParsedCommandLine&) {
    // The titles follow the argument order of the printf below, and a column added to one must be
    // added to the other at the same place.
    std::printf("row\tnumber\tflags\tmin\tmax\tdefault\tgroup\tname\n");
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& p = catalogueRow(row);
        // Minimum, maximum and default go through descriptorValue together with their descriptor
        // instead of being printed raw.
        std::printf("%d\t0x%02X\t0x%02X\t%d\t%d\t%d\t%s\t%s\n", row, static_cast<unsigned>(p.number),
                    static_cast<unsigned>(p.flags), descriptorValue(p, p.minimum), descriptorValue(p, p.maximum),
                    descriptorValue(p, p.defaultValue), groupText(row).c_str(), p.name);
    }
    return 0;
}

CommandRegistration catalogueCommandRegistration{
    {
        .name = "catalogue",
        .brief = "the parameter catalogue as text",
        .summary = "The parameter catalogue as tab-separated text: row, number, flags, minimum, maximum,\n"
                   "default, group and name of each of the 105 rows.",
    },
    runCatalogue};
} // namespace
