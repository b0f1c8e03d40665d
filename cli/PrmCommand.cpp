// zeltctl prm: a parameter file as tab-separated text, or the rows in which
// two parameter files differ.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "model/ParameterCatalogue.h"
#include "model/ParameterFile.h"
#include "model/ValueFormat.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kDiffTrouble = 2; // diff: 0 equal, 1 different, 2 could not compare

// Loads `path` into zeroed values, or says on stderr why not. A short file is
// loaded but noted, since its missing rows show as 0.
bool loadOrReport(const std::string& path, ParameterValues& values) {
    values.fill(0);
    const ParameterFileResult result = loadParameterFile(path, values);
    if (!result.ok()) {
        std::fprintf(stderr, "zeltctl prm: %s: %s\n", path.c_str(), result.description().c_str());
        return false;
    }
    if (result.rowsRead < values.size())
        std::fprintf(stderr, "zeltctl prm: %s: holds only %zu of %zu rows; the others show 0\n", path.c_str(),
                     result.rowsRead, values.size());
    return true;
}

std::string valueText(int row, std::uint8_t byte) { return formatValue(catalogueRow(row).flags, byte); }

int runShow(const CliArgs& args) {
    if (args.size() != 1)
        throw UsageError{"prm show takes one file"};
    ParameterValues values;
    if (!loadOrReport(args[0], values))
        return 1;
    std::printf("row\tnumber\tname\tvalue\traw\n");
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& p = catalogueRow(row);
        std::printf("%d\t%s\t%s\t%s\t%u\n", row, formatParameterNumber(p.number).c_str(), p.name,
                    valueText(row, values[row]).c_str(), static_cast<unsigned>(values[row]));
    }
    return 0;
}

int runDiff(const CliArgs& args) {
    if (hasFlag(args, "--device")) {
        std::fprintf(stderr, "zeltctl prm diff: comparing with a device is not available yet\n");
        return kDiffTrouble;
    }
    if (args.size() != 2)
        throw UsageError{"prm diff takes two files"};
    ParameterValues a, b;
    if (!loadOrReport(args[0], a) || !loadOrReport(args[1], b))
        return kDiffTrouble;
    bool differ = false;
    for (int row = 0; row < kParameterCount; ++row) {
        if (a[row] == b[row])
            continue;
        differ = true;
        const ParameterDescriptor& p = catalogueRow(row);
        std::printf("%s\t%s\t%s\t%s\n", formatParameterNumber(p.number).c_str(), p.name,
                    valueText(row, a[row]).c_str(), valueText(row, b[row]).c_str());
    }
    return differ ? 1 : 0;
}

int runPrm(const CliArgs& args) {
    if (args.empty())
        throw UsageError{"missing subcommand: show or diff"};
    const CliArgs rest(args.begin() + 1, args.end());
    if (args[0] == "show")
        return runShow(rest);
    if (args[0] == "diff")
        return runDiff(rest);
    throw UsageError{"unknown subcommand " + args[0]};
}

CommandRegistration reg{{"prm", "prm show FILE | prm diff FILE_A FILE_B", runPrm}};

} // namespace
