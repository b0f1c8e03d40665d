/*
 * Gates and dispatches the device commands through a table of installed actions, indexed by
 * command id. A run checks the enabling rule again, calls the action with the frame, then
 * refreshes whatever that command may have changed on screen. The follow-up does not depend on the
 * outcome, since actions return nothing.
 */
#include "model/CZELTConfigurationDoc.h"

#include "shell/DeviceCommands.h"

#include "shell/CMainFrame.h"
#include "views/CZELTConfigurationView.h"
#include "views/DevicePanel.h"

namespace {

// Maps 32771 to 0 and 32776 to 5. The id must have passed isDeviceCommand first, or the index
// falls outside the array.
std::size_t slot(int id) { return static_cast<std::size_t>(id - CommandId::First); }

} // namespace

DeviceCommands::DeviceCommands(CMainFrame& frame) : frame_(&frame) {}

bool DeviceCommands::isEnabled(int id) const {
    CZELTConfigurationDoc* document = frame_->GetConfigurationDoc();
    if (!document || !CommandId::isDeviceCommand(id))
        return false;
    const DeviceRecord& record = document->current();
    switch (id) {
    case CommandId::ReadDeviceParameters:
    case CommandId::WriteDeviceParameters:
        return record.linkState() == 1;
    case CommandId::LoadOscillogramFile:
    case CommandId::SaveOscillogramFile:
        return !record.scope.recording;
    default:
        return true;
    }
}

void DeviceCommands::run(int id) {
    if (!isEnabled(id) || !hasAction(id))
        return;
    // The slot is known to be filled here; calling an empty std::function would throw.
    actions_[slot(id)](*frame_);
    switch (id) {
    case CommandId::ReadDeviceParameters:
    case CommandId::LoadOscillogramFile:
        refreshOscilloscopePanel();
        repaint();
        break;
    case CommandId::LoadParameterFile:
    case CommandId::SaveParameterFile:
        repaint();
        break;
    default:
        break;
    }
}

void DeviceCommands::setAction(int id, Action action) {
    if (CommandId::isDeviceCommand(id))
        actions_[slot(id)] = std::move(action);
}

bool DeviceCommands::hasAction(int id) const {
    return CommandId::isDeviceCommand(id) && static_cast<bool>(actions_[slot(id)]);
}

void DeviceCommands::refreshOscilloscopePanel() {
    CZELTConfigurationView* view = frame_->GetConfigurationView();
    // Activating the panel again makes it take up the current device's new data; a hidden panel is
    // left alone.
    if (view && view->currentPanel() == panelIndex(PanelKind::Oscilloscope))
        view->shownPanel()->Activate(static_cast<std::uint8_t>(view->document().currentDevice), 0);
}

void DeviceCommands::repaint() {
    frame_->update();
    if (CZELTConfigurationView* view = frame_->GetConfigurationView())
        view->update();
}
