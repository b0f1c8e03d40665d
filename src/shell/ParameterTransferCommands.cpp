/*
 * Carries out the parameter commands on the frame's current device and registers them with
 * DeviceCommands. The two transfers open a ProgressDialog and give its sink to the record, which
 * does the bulk read or write. The two file commands ask the prompts for a path, let the record
 * load or save, and pass a failed result to the report helpers. Nothing is kept here between
 * calls: the last file name and the link state are read from the record.
 */
#include "model/CZELTConfigurationDoc.h"
#include "platform/UserPrompts.h"

#include "shell/ParameterTransferCommands.h"

#include "shell/CMainFrame.h"
#include "shell/DeviceCommands.h"
#include "shell/FileErrorReport.h"
#include "views/ProgressDialog.h"

namespace {
constexpr const char* kParameterFileFilter = "Parameter Files (*.prm)|*.prm";
constexpr const char* kParameterFileSuffix = "prm";

// Only two statuses have a failure of their own; the rest, Ok included, end as IoError. With no
// default in the switch, a compiler can point out a status added later.
FileFailure fileFailureOf(ParameterFileStatus status) {
    switch (status) {
    case ParameterFileStatus::OpenFailed:
        return FileFailure::OpenFailed;
    case ParameterFileStatus::NotRegularFile:
        return FileFailure::NotRegularFile;
    case ParameterFileStatus::Ok:
    case ParameterFileStatus::NotParameterFile:
    case ParameterFileStatus::IoError:
        break;
    }
    return FileFailure::IoError;
}

// NotParameterFile has no FileFailure counterpart and would read as an I/O error, so it is given
// its own sentence before the mapping.
std::string parameterFileErrorText(FileAccess access, const std::string& path, ParameterFileStatus status) {
    if (status == ParameterFileStatus::NotParameterFile)
        return "Файл " + path + " не является файлом параметров.";
    return fileErrorText(access, path, fileFailureOf(status));
}

void reportParameterFileError(FileAccess access, const std::string& path, const ParameterFileResult& result) {
    reportFileError(parameterFileErrorText(access, path, result.status), result.description());
}

} // namespace

FileDialogRequest parameterFileRequest(const std::string& lastFileName) {
    return {kParameterFileFilter, kParameterFileSuffix, lastFileName, true};
}

void runReadDeviceParameters(CMainFrame& frame) {
    DeviceRecord* record = frame.currentRecord();
    if (!record)
        return;
    ProgressDialog progress(&frame);
    // Tested after the dialog is built, because its constructor already processes events that may
    // change the link. In a state other than 1 nothing is transferred and the dialog goes away on
    // return.
    if (record->linkState() == 1)
        record->readAllParameters(progress.sink());
}

void runWriteDeviceParameters(CMainFrame& frame) {
    DeviceRecord* record = frame.currentRecord();
    if (!record)
        return;
    ProgressDialog progress(&frame);
    if (record->linkState() == 1)
        record->writeAllParameters(progress.sink());
}

void runLoadParameterFile(CMainFrame& frame) {
    DeviceRecord* record = frame.currentRecord();
    if (!record)
        return;
    // Empty when the user cancels, so the record is not touched before a path is known.
    const auto path = prompts().chooseOpenFile(parameterFileRequest(record->parameterFileName));
    if (!path)
        return;
    // A file that cannot be opened or lacks the signature is passed over
    // silently; a read error is reported, and so is a path that is no
    // regular file, which was refused rather than read.
    const ParameterFileResult result = record->loadParameterFile(*path);
    if (result.status == ParameterFileStatus::IoError || result.status == ParameterFileStatus::NotRegularFile)
        reportParameterFileError(FileAccess::Reading, *path, result);
}

void runSaveParameterFile(CMainFrame& frame) {
    DeviceRecord* record = frame.currentRecord();
    if (!record)
        return;
    const auto path = prompts().chooseSaveFile(parameterFileRequest(record->parameterFileName));
    if (!path)
        return;
    // Every failed save is reported: a silent one would pass for success.
    const ParameterFileResult result = record->saveParameterFile(*path);
    if (!result.ok())
        reportParameterFileError(FileAccess::Writing, *path, result);
}

// The actions are plain functions without captured state; each receives its frame when it is
// called.
void installParameterTransferCommands(DeviceCommands& commands) {
    commands.setAction(CommandId::ReadDeviceParameters, runReadDeviceParameters);
    commands.setAction(CommandId::WriteDeviceParameters, runWriteDeviceParameters);
    commands.setAction(CommandId::LoadParameterFile, runLoadParameterFile);
    commands.setAction(CommandId::SaveParameterFile, runSaveParameterFile);
}
