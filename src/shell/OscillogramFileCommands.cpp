/*
 * Runs the oscillogram load and save commands: each takes the current record, asks for a path that
 * starts from the record's last file name, and lets the record do the file work. The result's
 * status is then translated into the shared file error message, with the result's own description
 * as the detail. Installing the two actions makes them reachable through the command dispatcher.
 */
#include "model/CZELTConfigurationDoc.h"
#include "platform/UserPrompts.h"

#include "shell/OscillogramFileCommands.h"

#include "shell/CMainFrame.h"
#include "shell/DeviceCommands.h"
#include "shell/FileErrorReport.h"

#include <algorithm>

namespace {
constexpr const char* kLoadFilter = "Parameter Files (*.osc)|*.osc";
constexpr const char* kSaveFilter = "Oscillograph Files (*.osc)|*.osc";
constexpr const char* kOscillogramSuffix = "osc";

// A truncated or damaged file is a failure of reading it, not a foreign file:
// its signature was right.
FileFailure fileFailureOf(OscillogramFileStatus status) {
    // The cases are listed without a default, so that a compiler can warn when a new status is not
    // handled here. Those that break out share the general read or write error.
    switch (status) {
    case OscillogramFileStatus::OpenFailed:
        return FileFailure::OpenFailed;
    case OscillogramFileStatus::NotRegularFile:
        return FileFailure::NotRegularFile;
    case OscillogramFileStatus::Ok:
    case OscillogramFileStatus::NotOscillogramFile:
    case OscillogramFileStatus::Malformed:
    case OscillogramFileStatus::IoError:
        break;
    }
    return FileFailure::IoError;
}

void reportOscillogramFileError(FileAccess access, const std::string& path, const OscillogramFileResult& result) {
    reportFileError(fileErrorText(access, path, fileFailureOf(result.status)), result.description());
}

} // namespace

FileDialogRequest loadOscillogramRequest(const std::string& lastFileName) {
    return {kLoadFilter, kOscillogramSuffix, lastFileName, true};
}

FileDialogRequest saveOscillogramRequest(const std::string& lastFileName) {
    return {kSaveFilter, kOscillogramSuffix, lastFileName, true};
}

void runLoadOscillogramFile(CMainFrame& frame) {
    DeviceRecord* record = frame.currentRecord();
    // There is no record before the document exists.
    if (!record)
        return;
    const auto path = prompts().chooseOpenFile(loadOscillogramRequest(record->oscillogramFileName));
    if (!path)
        return;
    const OscillogramFileResult result = record->loadOscillogramFile(*path);
    // The result itself decides which outcomes count as file errors; any other outcome ends the
    // command without a message.
    if (result.isFileError())
        reportOscillogramFileError(FileAccess::Reading, *path, result);
}

void runSaveOscillogramFile(CMainFrame& frame) {
    DeviceRecord* record = frame.currentRecord();
    if (!record)
        return;
    const auto path = prompts().chooseSaveFile(saveOscillogramRequest(record->oscillogramFileName));
    if (!path)
        return;
    // Every failed save is reported: a silent one would pass for success.
    const OscillogramFileResult result = record->saveOscillogramFile(*path);
    // Leaving here keeps the scale warning below for files that were really written.
    if (!result.ok()) {
        reportOscillogramFileError(FileAccess::Writing, *path, result);
        return;
    }
    // A current recorded before the relay gave its full scale goes into the
    // file with a scale of 0; the file must not pass for a scaled one.
    const auto& traces = record->scope.traces;
    // One enabled trace without a known scale is enough for the warning, which appears once
    // however many there are. Disabled traces do not count.
    if (std::any_of(traces.begin(), traces.end(), [](const ScopeTrace& t) { return t.enabled && !t.scaleKnown; }))
        prompts().showMessage({"Осциллограмма сохранена без предела измерения тока: параметры П30 и П31 не считаны", "",
                               MessageIcon::Warning, MessageButtons::Ok,
                               "Шкала тока в файле равна 0. Считайте параметры и сохраните осциллограмму снова."});
}

void installOscillogramFileCommands(DeviceCommands& commands) {
    commands.setAction(CommandId::LoadOscillogramFile, runLoadOscillogramFile);
    commands.setAction(CommandId::SaveOscillogramFile, runSaveOscillogramFile);
}
