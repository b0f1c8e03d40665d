// The whole configurator window on a memory profile: document, main frame,
// tree and view, shown on screen, with the steps a user takes to select a
// node and to connect a device from its connection panel.
#pragma once

// The core headers come before any Qt header.
#include "model/CZELTConfigurationDoc.h"

#include "shell/CMainFrame.h"

class ConnectionPanel;
class ScriptedPrompts;
class CControlTreeView;
class CZELTConfigurationView;

class FrameFixture {
public:
    FrameFixture();

    CControlTreeView& tree() const;
    CZELTConfigurationView& view() const;
    DeviceRecord& record(int device) { return document.devices[static_cast<std::size_t>(device)]; }
    ConnectionPanel& connectionPanel() const;

    // Selects a tree node of `device` as a click would: 0 connection, 1 state,
    // 2 parameter sets, 3 oscilloscope; a group under the parameter sets with `group`.
    void selectNode(int device, int node);
    void selectGroup(int device, int group);
    // Selects the device's connection node, chooses COMn and the speed row,
    // and presses "Подключить".
    void connectDevice(int device, int comNumber, int speedRow = 0);

    // Runs a bulk transfer command until it ends without reporting a parameter
    // without reply, at most three times: on a loaded machine a reply can miss
    // its 4 ms framing, and the transfer then says so, as it must. True when a
    // run ended without a report.
    bool runTransfer(int command, const ScriptedPrompts& prompts);

    MemoryProfile profile;
    CZELTConfigurationDoc document;
    CMainFrame frame;
};
