// The four parameter commands of the main window, as actions for
// DeviceCommands: read and write all parameters of the current device with the
// progress window, and load and save its parameter file through the file
// dialogs. The follow-up (oscilloscope refresh, repaint) is DeviceCommands'.
#pragma once

#include <string>

class CMainFrame;
class DeviceCommands;
struct FileDialogRequest;

// 32771: the bulk read, when the current device's link is up.
void runReadDeviceParameters(CMainFrame& frame);
// 32772: the bulk write, when the current device's link is up.
void runWriteDeviceParameters(CMainFrame& frame);
// 32773, 32774: a cancelled dialog changes nothing. On load, a file that
// cannot be opened or is no parameter file is passed over silently and a read
// error is reported; every failed save is reported. A report names the file's
// path and gives the system's reason.
void runLoadParameterFile(CMainFrame& frame);
void runSaveParameterFile(CMainFrame& frame);

// The file dialog of both file commands, starting at the device's last file.
FileDialogRequest parameterFileRequest(const std::string& lastFileName);

void installParameterTransferCommands(DeviceCommands& commands);
