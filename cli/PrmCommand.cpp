// zeltctl prm: a parameter file as tab-separated text, the rows in which two
// parameter files (or a file and a relay) differ, and writing a file's
// differing rows to the relay.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "cli/DeviceSession.h"
#include "model/ParameterCatalogue.h"
#include "model/ParameterComparison.h"
#include "model/ParameterFile.h"
#include "model/ValueFormat.h"

#include <cstdio>
#include <string>
#include <vector>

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

int runPrmShow(const ParsedCommandLine& args) {
    ParameterValues values;
    if (!loadOrReport(args.operands().front(), values))
        return 1;
    std::printf("row\tnumber\tname\tvalue\traw\n");
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& p = catalogueRow(row);
        std::printf("%d\t%s\t%s\t%s\t%u\n", row, formatParameterNumber(p.number).c_str(), p.name,
                    valueText(row, values[row]).c_str(), static_cast<unsigned>(values[row]));
    }
    return 0;
}

// Reads every parameter of the relay the line options name; false (after
// saying why) when the line cannot be opened or a parameter got no reply.
bool readDevice(const ParsedCommandLine& args, ParameterValues& values) {
    DeviceSession session(parseLineOptions(args));
    if (!session.connect())
        return false;
    session.record().readAllParameters(nullptr);
    values = session.record().parameterValues();
    return session.record().values().firstFailedParameter == kNoFailedParameter;
}

void printDifference(int row, std::uint8_t fileValue, std::uint8_t otherValue) {
    const ParameterDescriptor& p = catalogueRow(row);
    std::printf("%s\t%s\t%s\t%s\n", formatParameterNumber(p.number).c_str(), p.name, valueText(row, fileValue).c_str(),
                valueText(row, otherValue).c_str());
}

// diff FILE --device --write: prints the differences as read, writes the
// file's value of each differing writable row, confirmed one by one, and
// compares again. Exit 0 when the relay now equals the file, 3 when a write
// (or a read) got no confirmation, 1 when only rows that cannot be written
// from the file (value out of range) still differ.
int writeDifferences(const ParsedCommandLine& args, const ParameterValues& file) {
    DeviceSession session(parseLineOptions(args));
    if (!session.connect())
        return kDiffTrouble;
    DeviceRecord& record = session.record();
    record.readAllParameters(nullptr);
    std::vector<DeviceRecord::RowValue> rows;
    for (const ParameterDifference& difference : compareWithFile(record.values(), file)) {
        printDifference(difference.row, difference.fileValue, difference.deviceValue);
        if (difference.writable)
            rows.push_back({difference.row, difference.fileValue});
    }
    if (!rows.empty() && !record.writeParameterRows(rows, nullptr)) {
        std::fprintf(stderr, "zeltctl prm diff: the line closed during the writes\n");
        return kExitNoReply;
    }
    const std::vector<ParameterDifference> left = compareWithFile(record.values(), file);
    if (left.empty())
        return 0;
    std::fprintf(stderr, "zeltctl prm diff: still different: %s\n", differenceIdentifiers(left).c_str());
    for (const ParameterDifference& difference : left)
        if (difference.writable)
            return kExitNoReply;
    return 1;
}

int runPrmDiff(const ParsedCommandLine& args) {
    const bool device = args.has("--device");
    const CliArgs& files = args.operands();
    if (!device)
        for (const char* option : {"--port", "--address", "--baud", "--trace", "--write"})
            if (args.has(option))
                throw UsageError{std::string(option) + " needs --device"};
    if (files.size() != (device ? 1u : 2u))
        throw UsageError{"prm diff takes two files, or one file and --device"};
    ParameterValues a, b;
    if (!loadOrReport(files[0], a))
        return kDiffTrouble;
    if (args.has("--write"))
        return writeDifferences(args, a);
    if (device ? !readDevice(args, b) : !loadOrReport(files[1], b))
        return kDiffTrouble;
    bool differ = false;
    for (int row = 0; row < kParameterCount; ++row) {
        // A relay's reserved rows are never read, so they take no part.
        const bool compared = !device || catalogueRow(row).maximum != 0;
        if (!compared || a[row] == b[row])
            continue;
        differ = true;
        printDifference(row, a[row], b[row]);
    }
    return differ ? 1 : 0;
}

CommandRegistration prmShowRegistration{
    {
        .name = "prm show",
        .operands = "FILE",
        .minOperands = 1,
        .maxOperands = 1,
        .brief = "a parameter file as text",
        .summary = "A parameter file as tab-separated text: row, number, name, value text and raw byte.",
    },
    runPrmShow};
CommandRegistration prmDiffRegistration{
    {
        .name = "prm diff",
        .operands = "FILE_A [FILE_B]",
        .minOperands = 1,
        .maxOperands = 2,
        .brief = "the rows in which two parameter files, or a file and a relay, differ",
        .summary = "The rows in which two parameter files differ, or (with --device) in which a file differs\n"
                   "from the relay's parameters. Exit status 0 equal, 1 different, 2 could not compare.\n"
                   "With --write, the file's value of every differing row that can be written is written to\n"
                   "the relay, each write confirmed; exit status 0 when the relay then equals the file, 3 when\n"
                   "a write was not confirmed, 1 when only rows whose file value is out of range differ.",
        .options =
            concatenated({{"--device", nullptr, "compare FILE_A with the relay on the line instead of FILE_B"},
                          {"--write", nullptr, "with --device: write the differing rows from FILE_A to the relay"}},
                         lineOptionSyntaxes()),
    },
    runPrmDiff};

} // namespace
