// The oscilloscope's exports of the "Файл" menu, after the oscillogram
// commands: "Экспорт осциллограммы в CSV..." (32777) writes the current
// device's enabled traces as the command line's `osc csv` does, and
// "Экспорт изображения осциллографа..." (32778) writes the plot as the
// oscilloscope panel draws it, as a PNG of the plot's size and a second one
// at twice the size for print (the chosen name with "@2x" before ".png").
// Both are disabled while the current device records, like the save. Files
// are replaced whole or not at all; every failure is reported.
#pragma once

#include <QList>
#include <string>

class CMainFrame;
class QAction;
class QMenu;
struct FileDialogRequest;

// The two actions, children of `frame`; their enabled state follows the
// recording state whenever `menu` opens.
QList<QAction*> createOscilloscopeExportActions(CMainFrame& frame, QMenu& menu);

void runExportOscillogramCsv(CMainFrame& frame);
void runExportOscilloscopeImage(CMainFrame& frame);
bool oscilloscopeExportsEnabled(CMainFrame& frame);

FileDialogRequest csvExportRequest(const std::string& oscillogramFileName);
FileDialogRequest imageExportRequest(const std::string& oscillogramFileName);
// "plot.png" -> "plot@2x.png"
std::string doubleSizeImagePath(const std::string& path);
