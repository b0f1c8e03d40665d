// zeltctl write-all: writes every writable parameter of a .prm file into a relay.
#include "cli/DeviceSession.h"
#include "model/ParameterFile.h"

#include <cstdio>

namespace {
// Loads the file, connects, writes and then checks each row. The value of --in is dereferenced
// without a test, so a command line lacking it must not get this far.
int runWriteAll(const ParsedCommandLine& args) {
    const LineOptions line = parseLineOptions(args);
    const auto in = args.value("--in");
    DeviceSession session(line);
    // Loading comes before connecting, so an unusable file ends with status 1 and no line opened.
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
        // Rows without BulkWriteFlag are skipped, whatever their status. The first unconfirmed row
        // ends the command, so later ones are not named.
        if ((descriptor.flags & BulkWriteFlag) && values.parameterStates[row].status != ParameterStatus::Written) {
            std::fprintf(stderr, "Ошибка записи параметра П%d\n", descriptor.number);
            return kExitNoReply;
        }
    }
    return 0;
}

CommandRegistration writeAllCommandRegistration{
    {
        .name = "write-all",
        .brief = "writes a parameter file into a relay",
        .summary = "Writes every writable parameter of a parameter file into a relay. Exit status 1 when the\n"
                   "file cannot be used, 2 when the line cannot be opened, 3 when the relay did not confirm\n"
                   "every write.",
        .options = concatenated({{"--in", "FILE.prm", "the parameter file to write", true}}, lineOptionSyntaxes()),
    },
    runWriteAll};
} // namespace
