#include "model/CZELTConfigurationDoc.h"
#include "platform/UserPrompts.h"

#include "shell/ParameterTransferCommands.h"

#include "shell/CMainFrame.h"
#include "shell/DeviceCommands.h"
#include "shell/ProgressDialog.h"

namespace {
constexpr const char* kParameterFileFilter = "Parameter Files (*.prm)|*.prm";
constexpr const char* kParameterFileSuffix = "prm";

enum class FileAccess { Reading, Writing };

std::string fileErrorText(FileAccess access, const std::string& path, ParameterFileStatus status) {
    const bool reading = access == FileAccess::Reading;
    switch (status) {
    case ParameterFileStatus::NotParameterFile:
        return "Файл " + path + " не является файлом параметров.";
    case ParameterFileStatus::OpenFailed:
        return (reading ? "Не удалось открыть файл " : "Не удалось создать файл ") + path + ".";
    case ParameterFileStatus::Ok:
    case ParameterFileStatus::IoError:
        break;
    }
    return (reading ? "Ошибка при чтении файла " : "Ошибка при записи файла ") + path + ".";
}

// The file-error report: what failed with which file, and the system's reason
// as the detail.
void reportFileError(FileAccess access, const std::string& path, const ParameterFileResult& result) {
    prompts().showMessage({fileErrorText(access, path, result.status), "", MessageIcon::Warning, MessageButtons::Ok,
                           result.description()});
}

DeviceRecord* currentRecord(CMainFrame& frame) {
    CZELTConfigurationDoc* document = frame.GetConfigurationDoc();
    return document ? &document->current() : nullptr;
}
} // namespace

FileDialogRequest parameterFileRequest(const std::string& lastFileName) {
    return {kParameterFileFilter, kParameterFileSuffix, lastFileName, true};
}

void runReadDeviceParameters(CMainFrame& frame) {
    DeviceRecord* record = currentRecord(frame);
    if (!record)
        return;
    ProgressDialog progress(&frame);
    if (record->linkState() == 1)
        record->readAllParameters(progress.sink());
}

void runWriteDeviceParameters(CMainFrame& frame) {
    DeviceRecord* record = currentRecord(frame);
    if (!record)
        return;
    ProgressDialog progress(&frame);
    if (record->linkState() == 1)
        record->writeAllParameters(progress.sink());
}

void runLoadParameterFile(CMainFrame& frame) {
    DeviceRecord* record = currentRecord(frame);
    if (!record)
        return;
    const auto path = prompts().chooseOpenFile(parameterFileRequest(record->parameterFileName));
    if (!path)
        return;
    // A file that cannot be opened or lacks the signature is passed over
    // silently; only a read error is reported.
    const ParameterFileResult result = record->loadParameterFile(*path);
    if (result.status == ParameterFileStatus::IoError)
        reportFileError(FileAccess::Reading, *path, result);
}

void runSaveParameterFile(CMainFrame& frame) {
    DeviceRecord* record = currentRecord(frame);
    if (!record)
        return;
    const auto path = prompts().chooseSaveFile(parameterFileRequest(record->parameterFileName));
    if (!path)
        return;
    // Every failed save is reported: a silent one would pass for success.
    const ParameterFileResult result = record->saveParameterFile(*path);
    if (!result.ok())
        reportFileError(FileAccess::Writing, *path, result);
}

void installParameterTransferCommands(DeviceCommands& commands) {
    commands.setAction(CommandId::ReadDeviceParameters, runReadDeviceParameters);
    commands.setAction(CommandId::WriteDeviceParameters, runWriteDeviceParameters);
    commands.setAction(CommandId::LoadParameterFile, runLoadParameterFile);
    commands.setAction(CommandId::SaveParameterFile, runSaveParameterFile);
}
