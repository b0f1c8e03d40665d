// zeltctl write: writes one parameter, its value given as the configurator shows it.
#include "cli/DeviceSession.h"
#include "model/ValueParser.h"

#include <cstdio>

namespace {
int runWrite(const CliArgs& args) {
    const CliArgs positional = positionalArgs(args, kLineOptionNames);
    if (positional.size() != 2)
        throw UsageError{"expected NUMBER and TEXT"};
    const auto number = parseNumber(positional[0]);
    if (!number || *number < 0 || *number >= kParameterCount)
        throw UsageError{"parameter number must be 0..104 (0x00..0x68)"};
    const auto value = parseParameterValue(catalogueRow(numberToRow[*number]), positional[1]);
    if (!value) {
        std::fprintf(stderr, "Введено неверное значение параметра!\n");
        return 1;
    }
    DeviceSession session(parseLineOptions(args));
    if (!session.connect())
        return kExitOpenFailed;
    DeviceRecord& device = session.record();
    device.writeParameter(static_cast<int>(*number), *value);
    device.port.waitUntilNotPending(&device.writeParameterTransaction);
    // Written only once the relay confirmed it.
    if (device.values().parameterState(static_cast<int>(*number)).status != ParameterStatus::Written) {
        std::fprintf(stderr, "Ошибка записи параметра П%ld\n", *number);
        return kExitNoReply;
    }
    std::printf("written\n");
    return 0;
}

CommandRegistration registration{
    {"write", "write NUMBER TEXT [--port COMn|PATH] [--address A] [--baud B] [--trace]", runWrite}};
} // namespace
