/*
 * Exports the current record's oscillogram as CSV text or as two PNG images of the plot. Both
 * commands follow one path: check that nothing is being recorded, propose a name derived from the
 * oscillogram file, build the whole content in memory, then hand it to an atomic save that reports
 * its own failure. The menu actions are wired straight to these functions and get their enabled
 * state each time the menu is about to open.
 */
#include "model/CZELTConfigurationDoc.h"
#include "platform/AtomicFileSave.h"
#include "platform/UserPrompts.h"
#include "scope/OscillogramCsv.h"
#include "scope/OscilloscopePanel.h"
#include "scope/ScopeAcquisition.h"

#include "shell/OscilloscopeExportCommands.h"

#include "shell/CMainFrame.h"
#include "shell/DeviceCommands.h"
#include "shell/FileErrorReport.h"
#include "views/CZELTConfigurationView.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <cstring>
#include <filesystem>

namespace {

// The oscillogram's name with another suffix, so that the exports of a loaded
// or saved file sit beside it.
std::string withSuffix(const std::string& path, const char* suffix) {
    // Without an oscillogram file there is no name to propose; replacing the suffix of an empty
    // path would not give a useful one.
    if (path.empty())
        return {};
    return std::filesystem::path(path).replace_extension(suffix).string();
}

// Returns whether the file was written. A failure has already been shown to the user, so callers
// only need to stop.
bool save(const std::string& path, std::span<const std::uint8_t> bytes) {
    const FileSaveResult result = saveFileAtomically(path, bytes);
    if (result.failedStep == FileSaveStep::Done)
        return true;
    // Failing at the create step reads as "could not create"; failure at any later step reads as a
    // write error.
    const FileFailure failure =
        result.failedStep == FileSaveStep::Create ? FileFailure::OpenFailed : FileFailure::IoError;
    reportFileError(fileErrorText(FileAccess::Writing, path, failure), std::strerror(result.error));
    return false;
}

// Encodes in memory, so that an encoding failure is found before any file is touched. An empty
// result means failure.
std::vector<std::uint8_t> pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return {bytes.begin(), bytes.end()};
}

} // namespace

FileDialogRequest csvExportRequest(const std::string& oscillogramFileName) {
    return {"CSV Files (*.csv)|*.csv", "csv", withSuffix(oscillogramFileName, ".csv"), true};
}

FileDialogRequest imageExportRequest(const std::string& oscillogramFileName) {
    return {"PNG Files (*.png)|*.png", "png", withSuffix(oscillogramFileName, ".png"), true};
}

std::string doubleSizeImagePath(const std::string& path) {
    std::filesystem::path name(path);
    const std::string stem = name.stem().string();
    const std::string extension = name.has_extension() ? name.extension().string() : std::string(".png");
    return name.replace_filename(stem + "@2x" + extension).string();
}

bool oscilloscopeExportsEnabled(CMainFrame& frame) {
    const DeviceRecord* record = frame.currentRecord();
    return record && !record->scope.recording;
}

void runExportOscillogramCsv(CMainFrame& frame) {
    DeviceRecord* record = frame.currentRecord();
    // The same rule as for enabling the action, tested again because the enabled state is only
    // refreshed when the menu opens.
    if (!record || record->scope.recording)
        return;
    const auto path = prompts().chooseSaveFile(csvExportRequest(record->oscillogramFileName));
    if (!path)
        return;
    const std::string csv = oscillogramCsv(record->scope.traces, scanRateDivisor(record->scope.scanRateIndex));
    // The result can be ignored: save has reported any failure and nothing follows.
    save(*path, std::span(reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size()));
}

void runExportOscilloscopeImage(CMainFrame& frame) {
    DeviceRecord* record = frame.currentRecord();
    CZELTConfigurationView* view = frame.GetConfigurationView();
    // The image is drawn by the panel, so this export also needs the view and its oscilloscope
    // panel, which the CSV export does without.
    OscilloscopePanel* panel = view ? view->oscilloscopePanel() : nullptr;
    if (!record || record->scope.recording || !panel)
        return;
    const auto path = prompts().chooseSaveFile(imageExportRequest(record->oscillogramFileName));
    if (!path)
        return;
    const auto device = static_cast<std::uint8_t>(view->document().currentDevice);
    // The chosen path gets the plot at scale 1, its @2x sibling the plot at scale 2. The first
    // failure ends the loop, so one fault gives one message; an image already saved stays in
    // place.
    for (const auto& [target, scale] : {std::pair{*path, 1}, std::pair{doubleSizeImagePath(*path), 2}}) {
        const std::vector<std::uint8_t> bytes = pngBytes(panel->plotImage(device, scale));
        if (bytes.empty()) {
            reportFileError(fileErrorText(FileAccess::Writing, target, FileFailure::IoError),
                            "Изображение не удалось закодировать в PNG.");
            return;
        }
        if (!save(target, bytes))
            return;
    }
}

QList<QAction*> createOscilloscopeExportActions(CMainFrame& frame, QMenu& menu) {
    // The frame is the parent of both actions and the context of the connections, so they end with
    // it and the captured reference does not outlive it.
    auto* csv = new QAction(QStringLiteral("Экспорт осциллограммы в CSV..."), &frame);
    auto* image = new QAction(QStringLiteral("Экспорт изображения осциллографа..."), &frame);
    csv->setData(CommandId::ExportOscillogramCsv);
    image->setData(CommandId::ExportOscilloscopeImage);
    csv->setStatusTip(QStringLiteral("Запись отсчётов осциллограммы в файл CSV"));
    image->setStatusTip(QStringLiteral("Запись изображения осциллографа в файл PNG"));
    QObject::connect(csv, &QAction::triggered, &frame, [&frame] { runExportOscillogramCsv(frame); });
    QObject::connect(image, &QAction::triggered, &frame, [&frame] { runExportOscilloscopeImage(frame); });
    // These ids lie outside the device command range, so the exports bring their own update of the
    // enabled state.
    QObject::connect(&menu, &QMenu::aboutToShow, &frame, [&frame, csv, image] {
        const bool enabled = oscilloscopeExportsEnabled(frame);
        csv->setEnabled(enabled);
        image->setEnabled(enabled);
    });
    return {csv, image};
}
