// zeltctl write-all: writes every writable parameter of a .prm file into a relay.
#include "cli/DeviceSession.h"
#include "model/ParameterFile.h"

#include <cstdio>

namespace {
int runWriteAll(const CliArgs& args) {
    const LineOptions line = parseLineOptions(args);
    const auto in = optionValue(args, "--in");
    if (!in)
        throw UsageError{"--in FILE.prm is required"};
    DeviceSession session(line);
    const ParameterFileResult loaded = session.record().loadParameterFile(*in);
    if (!loaded.ok()) {
        std::fprintf(stderr, "zeltctl write-all: cannot use %s: %s\n", in->c_str(), loaded.description().c_str());
        return 1;
    }
    if (!session.connect())
        return kExitOpenFailed;
    session.record().writeAllParameters(nullptr);
    // Done only when the relay confirmed every row it was sent.
    const DeviceValues values = session.record().values();
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& descriptor = catalogueRow(row);
        if ((descriptor.flags & BulkWriteFlag) && values.parameterStates[row].status != ParameterStatus::Written) {
            std::fprintf(stderr, "Ошибка записи параметра П%d\n", descriptor.number);
            return kExitNoReply;
        }
    }
    return 0;
}

CommandRegistration registration{
    {"write-all", "write-all --in FILE.prm [--port COMn|PATH] [--address A] [--baud B] [--trace]", runWriteAll}};
} // namespace
