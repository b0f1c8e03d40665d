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
    return session.record().values().firstFailedParameter == kNoFailedParameter ? 0 : kExitNoReply;
}

CommandRegistration registration{
    {"write-all", "write-all --in FILE.prm [--port COMn|PATH] [--address A] [--baud B] [--trace]", runWriteAll}};
} // namespace
