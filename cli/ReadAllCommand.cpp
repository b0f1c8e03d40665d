// zeltctl read-all: reads every parameter of a relay, optionally into a .prm file.
#include "cli/DeviceSession.h"
#include "model/ParameterFile.h"
#include "model/ValueFormat.h"

#include <cstdio>

namespace {
void printParameters(const DeviceValues& values) {
    for (int number = 0; number < kParameterCount; ++number) {
        const ParameterDescriptor& row = catalogueRow(numberToRow[number]);
        if (row.maximum == 0)
            continue;
        const std::uint8_t raw = values.parameter(number);
        std::printf("П%02X\t%s\t%s\t%u\n", number, row.name, formatValue(row.flags, raw).c_str(), raw);
    }
}

int runReadAll(const ParsedCommandLine& args) {
    const LineOptions line = parseLineOptions(args);
    const auto out = args.value("--out");
    DeviceSession session(line);
    if (!session.connect())
        return kExitOpenFailed;
    session.record().readAllParameters(nullptr);
    const DeviceValues values = session.record().values();
    printParameters(values);
    if (out) {
        const ParameterFileResult saved = session.record().saveParameterFile(*out);
        if (!saved.ok()) {
            std::fprintf(stderr, "zeltctl read-all: cannot write %s: %s\n", out->c_str(), saved.description().c_str());
            return 1;
        }
    }
    return values.firstFailedParameter == kNoFailedParameter ? 0 : kExitNoReply;
}

CommandRegistration registration{
    {
        .name = "read-all",
        .brief = "reads every parameter of a relay",
        .summary = "Reads every parameter of a relay and lists it: number, name, value text and raw byte.\n"
                   "Exit status 1 when --out cannot be written, 2 when the line cannot be opened, 3 when a\n"
                   "parameter got no reply.",
        .options = concatenated({{"--out", "FILE.prm", "also save the parameters as a parameter file"}},
                                lineOptionSpecs()),
    },
    runReadAll};
} // namespace
