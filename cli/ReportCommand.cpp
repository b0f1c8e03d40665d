// zeltctl report: the commissioning report of a relay as an HTML page.
#include "cli/CliCommand.h"
#include "cli/DeviceSession.h"
#include "cli/OutputFileCheck.h"
#include "model/CommissioningReport.h"
#include "model/CommissioningReportHtml.h"
#include "model/ParameterFile.h"
#include "model/ValueFormat.h"
#include "platform/AtomicFileSave.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The first readable row this run did not read, or -1.
int firstUnread(const DeviceValues& values) {
    // Returns a catalogue row, not a parameter number; the caller converts it through catalogueRow
    // before printing. Reserved rows are skipped, since they are not read and would otherwise
    // block each report.
    for (int row = 0; row < kParameterCount; ++row)
        if (!isReservedRow(row) &&
            values.parameterStates[static_cast<std::size_t>(row)].status != ParameterStatus::Read)
            return row;
    return -1;
}

int runReport(const ParsedCommandLine& args) {
    const LineOptions line = parseLineOptions(args);
    const std::string out = *args.value("--out");
    // The output path and the comparison file are both checked before the line is opened, so a
    // mistake in either costs no relay traffic.
    if (const auto problem = outputFileProblem(out)) {
        std::fprintf(stderr, "zeltctl report: cannot write %s: %s\n", out.c_str(), problem->c_str());
        return kExitOpenFailed;
    }
    ReportSource source;
    if (const auto compare = args.value("--compare")) {
        // Zeroed first, because a short file still loads, and its missing rows then compare as 0
        // rather than as indeterminate values.
        ParameterValues file{};
        const ParameterFileResult loaded = loadParameterFile(*compare, file);
        if (!loaded.ok()) {
            std::fprintf(stderr, "zeltctl report: %s: %s\n", compare->c_str(), loaded.description().c_str());
            return 1;
        }
        source.file = file;
        source.fileName = *compare;
    }

    installInterruptHandler();
    DeviceSession session(line);
    if (!session.connect())
        return kExitOpenFailed;
    DeviceRecord& record = session.record();
    record.readAllParameters(nullptr);
    // The states that readAllParameters leaves behind tell how it went; one unread row is enough
    // to stop before anything is written.
    const int unread = firstUnread(record.values());
    if (unread >= 0) {
        std::fprintf(stderr, "zeltctl report: parameter %s was not read; %s not written\n",
                     formatParameterNumber(catalogueRow(unread).number).c_str(), out.c_str());
        return kExitNoReply;
    }
    // The parameters come first and the fresh poll second, so a relay with an unread parameter is
    // given up without this wait.
    const PollWait wait = session.waitForFreshPoll();
    if (wait == PollWait::Interrupted)
        return kExitInterrupted;
    if (wait != PollWait::Fresh) {
        std::fprintf(stderr, "zeltctl report: %s; %s not written\n", pollFailureText(wait), out.c_str());
        return kExitNoReply;
    }

    // A device path takes precedence; with none, the COM number makes the name, so 3 gives "COM3".
    source.portName = line.devicePath.empty() ? "COM" + std::to_string(line.comNumber) : line.devicePath;
    source.address = line.address;
    source.baud = line.baud;
    source.time = std::time(nullptr);
    // Copied after the wait, so it holds the fresh state together with the parameters; that wait
    // is also why stateKnown can be set to true below without a test.
    source.values = record.values();
    source.stateKnown = true;
    const std::string html = commissioningReportHtml(assembleCommissioningReport(source));
    // The span only views the string's bytes, so html has to stay alive until the save returns;
    // its size leaves out the terminating null.
    const FileSaveResult saved =
        saveFileAtomically(out, std::span(reinterpret_cast<const std::uint8_t*>(html.data()), html.size()));
    // Any step other than Done is where the save failed, and error is then an errno value for
    // strerror.
    if (saved.failedStep != FileSaveStep::Done) {
        std::fprintf(stderr, "zeltctl report: cannot write %s: %s\n", out.c_str(), std::strerror(saved.error));
        return kExitOpenFailed;
    }
    return 0;
}

CommandRegistration reportCommandRegistration{
    {
        .name = "report",
        .brief = "the commissioning report of a relay as an HTML page",
        .summary = "Reads every parameter and a fresh state of a relay and writes the commissioning report:\n"
                   "line settings, date and time, the decoded state, the parameter table with value texts and\n"
                   "origins and, with --compare, the rows that differ from a parameter file. The page is\n"
                   "replaced whole or not at all, and written only when the relay answered every request.\n"
                   "Exit status 1 when the --compare file cannot be read, 2 when the line or --out cannot be\n"
                   "opened, 3 when a parameter or the state got no reply (nothing is written then).",
        .options = concatenated({{"--out", "FILE.html", "where to write the report", true},
                                 {"--compare", "FILE.prm", "also list the rows that differ from this parameter file"}},
                                lineOptionSyntaxes()),
    },
    runReport};

} // namespace
