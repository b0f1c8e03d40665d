// zeltctl read-all: reads every parameter of a relay, optionally into a .prm file.
#include "cli/DeviceSession.h"
#include "model/ParameterFile.h"
#include "model/ValueFormat.h"

#include <cstdio>

namespace {
// Why a parameter has no value from this run.
const char* missingReason(ParameterState state) {
    // A rejected reply is told apart from silence; a state whose failure is neither of the two is
    // reported as not read.
    if (state.failure == ParameterFailure::BadReply)
        return "ошибка ответа";
    return state.failure == ParameterFailure::NoReply ? "нет ответа" : "не считан";
}

// Walks parameter numbers rather than catalogue rows, with the same two tests as printParameters,
// so whenever that function counts a missing parameter this one finds it. Returns the lowest such
// number, or -1 when none is missing; runReadAll calls it only after a count above zero, so -1 is
// not printed.
int firstMissing(const DeviceValues& values) {
    for (int number = 0; number < kParameterCount; ++number)
        if (!isReservedRow(numberToRow[number]) && values.parameterState(number).status != ParameterStatus::Read)
            return number;
    return -1;
}

// One line per parameter; a value only where this run read it. Returns how
// many parameters have none.
int printParameters(const DeviceValues& values) {
    int missing = 0;
    for (int number = 0; number < kParameterCount; ++number) {
        const ParameterDescriptor& row = catalogueRow(numberToRow[number]);
        // Reserved rows are neither listed nor counted, so they cannot make a run fail.
        if (!!isReservedRow(numberToRow[number]))
            continue;
        const ParameterState state = values.parameterState(number);
        // The status is tested before the value is fetched, so a byte this run did not read is not
        // shown as if it were; the '-' keeps the line at four columns.
        if (state.status != ParameterStatus::Read) {
            std::printf("П%02X\t%s\t%s\t-\n", number, row.name, missingReason(state));
            ++missing;
            continue;
        }
        const std::uint8_t raw = values.parameter(number);
        std::printf("П%02X\t%s\t%s\t%u\n", number, row.name, formatValue(row.flags, raw).c_str(), raw);
    }
    return missing;
}

int runReadAll(const ParsedCommandLine& args) {
    const LineOptions line = parseLineOptions(args);
    const auto out = args.value("--out");
    DeviceSession session(line);
    if (!session.connect())
        return kExitOpenFailed;
    // No result is checked here: the per-parameter states in the copy taken next decide success,
    // and that one copy serves both the list and the error message.
    session.record().readAllParameters(nullptr);
    const DeviceValues values = session.record().values();
    const int missing = printParameters(values);
    // Returning here, ahead of the save, is what leaves an existing --out file untouched after an
    // incomplete read.
    if (missing > 0) {
        std::fprintf(stderr, "zeltctl read-all: %d parameters not read (the first: П%02X)\n", missing,
                     firstMissing(values));
        if (out)
            std::fprintf(stderr, "zeltctl read-all: %s left unchanged\n", out->c_str());
        return kExitNoReply;
    }
    if (out) {
        const ParameterFileResult saved = session.record().saveParameterFile(*out);
        if (!saved.ok()) {
            std::fprintf(stderr, "zeltctl read-all: cannot write %s: %s\n", out->c_str(), saved.description().c_str());
            return 1;
        }
    }
    return 0;
}

CommandRegistration readAllCommandRegistration{
    {
        .name = "read-all",
        .brief = "reads every parameter of a relay",
        .summary = "Reads every parameter of a relay and lists it: number, name, value text and raw byte.\n"
                   "A parameter that got no reply or a rejected one is listed with '-' as its raw byte and\n"
                   "the reason as its text. --out is written only when every parameter was read; otherwise\n"
                   "an existing file stays as it was. Exit status 1 when --out cannot be written, 2 when\n"
                   "the line cannot be opened, 3 when a parameter was not read.",
        .options =
            concatenated({{"--out", "FILE.prm", "also save the parameters as a parameter file"}}, lineOptionSyntaxes()),
    },
    runReadAll};
} // namespace
