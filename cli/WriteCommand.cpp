// zeltctl write: writes one parameter, its value given as the configurator shows it.
#include "cli/DeviceSession.h"
#include "model/ValueParser.h"

#include <cstdio>

namespace {
// NUMBER and TEXT are both settled before the session exists, so a refused value returns 1 without
// opening the line.
int runWrite(const ParsedCommandLine& args) {
    const CliArgs& positional = args.operands();
    const LineOptions line = parseLineOptions(args);
    const auto number = parseNumber(positional[0]);
    // This must precede the numberToRow lookup below, which uses the number as an index. The
    // UsageError is caught by runForm(), which prints the usage line and returns kExitUsage.
    if (!number || *number < 0 || *number >= kParameterCount)
        throw UsageError{"parameter number must be 0..104 (0x00..0x68)"};
    // The catalogue is indexed by row, not by parameter number, hence the step through
    // numberToRow.
    const auto value = parseParameterValue(catalogueRow(numberToRow[*number]), positional[1]);
    if (!value) {
        std::fprintf(stderr, "Введено неверное значение параметра!\n");
        return 1;
    }
    DeviceSession session(line);
    if (!session.connect())
        return kExitOpenFailed;
    DeviceRecord& device = session.record();
    device.writeParameter(static_cast<int>(*number), *value);
    // The status is read only after this wait; read earlier, it could belong to a write still
    // under way.
    device.waitUntilWriteDone();
    // Written only once the relay confirmed it.
    if (device.values().parameterState(static_cast<int>(*number)).status != ParameterStatus::Written) {
        std::fprintf(stderr, "Ошибка записи параметра П%ld\n", *number);
        return kExitNoReply;
    }
    std::printf("written\n");
    return 0;
}

CommandRegistration writeCommandRegistration{
    {
        .name = "write",
        .operands = "NUMBER TEXT",
        .minOperands = 2,
        .maxOperands = 2,
        .brief = "writes one parameter into a relay",
        .summary = "Writes parameter NUMBER (0..104, decimal or 0x-hex), its value TEXT given as the configurator\n"
                   "shows it. Exit status 1 when the edit dialog would refuse TEXT, 2 when the line cannot be\n"
                   "opened, 3 when the relay did not confirm the write.",
        .options = lineOptionSyntaxes(),
    },
    runWrite};
} // namespace
