// The two oscillogram-file commands of the main window, as actions for
// DeviceCommands: load and save the current device's four traces through the
// file dialogs. DeviceCommands keeps them disabled while the device records
// and re-activates a showing oscilloscope panel after a load.
#pragma once

#include <string>

class CMainFrame;
class DeviceCommands;
struct FileDialogRequest;

// 32775: a cancelled dialog, a file that cannot be opened and a file without
// the signature change nothing, silently; a read error or a file cut short of
// what its counts announce is reported as a read error, the traces unchanged.
void runLoadOscillogramFile(CMainFrame& frame);
// 32776: a cancelled dialog changes nothing; every failed save is reported and
// leaves the file name as it was.
void runSaveOscillogramFile(CMainFrame& frame);

// The two dialogs differ only in their filter's description.
FileDialogRequest loadOscillogramRequest(const std::string& lastFileName);
FileDialogRequest saveOscillogramRequest(const std::string& lastFileName);

void installOscillogramFileCommands(DeviceCommands& commands);
