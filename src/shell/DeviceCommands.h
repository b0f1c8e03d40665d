// The six device commands of the main window (menu, toolbar, accelerators):
// one enabling rule and one handler for the whole id range. Each command's
// action is a hook installed at start-up (installDeviceCommandActions); a
// command whose action is not installed does nothing. After its action the
// handler runs the command's follow-up: refreshing the oscilloscope panel
// when it is showing, and repainting the main window.
#pragma once

#include <array>
#include <functional>

class CMainFrame;

namespace CommandId {
inline constexpr int ReadDeviceParameters = 32771;
inline constexpr int WriteDeviceParameters = 32772;
inline constexpr int LoadParameterFile = 32773;
inline constexpr int SaveParameterFile = 32774;
inline constexpr int LoadOscillogramFile = 32775;
inline constexpr int SaveOscillogramFile = 32776;
// The oscilloscope's two exports of the "Файл" menu, outside the device
// commands' range: they have no toolbar button and run on their own.
inline constexpr int ExportOscillogramCsv = 32777;
inline constexpr int ExportOscilloscopeImage = 32778;
inline constexpr int First = ReadDeviceParameters;
inline constexpr int Last = SaveOscillogramFile;
inline constexpr int Count = Last - First + 1;
constexpr bool isDeviceCommand(int id) { return id >= First && id <= Last; }
} // namespace CommandId

class DeviceCommands {
public:
    // Runs on the current record of the frame's document.
    using Action = std::function<void(CMainFrame& frame)>;

    explicit DeviceCommands(CMainFrame& frame);

    // 32771, 32772: the current record's link state is 1. 32775, 32776: its
    // oscilloscope is not recording. 32773, 32774: always.
    bool isEnabled(int id) const;
    // Does nothing for a disabled command or an id outside the range.
    void run(int id);

    void setAction(int id, Action action);
    bool hasAction(int id) const;

private:
    void refreshOscilloscopePanel();
    void repaint();

    CMainFrame* frame_;
    std::array<Action, CommandId::Count> actions_;
};

// Installs the actions of the commands that exist (bulk transfer, parameter
// and oscillogram files) into `commands`; called once by the main frame.
void installDeviceCommandActions(DeviceCommands& commands);
