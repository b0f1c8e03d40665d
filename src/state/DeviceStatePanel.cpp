/*
 * Lists a device's decoded state and keeps the values current. Activate builds the rows for a
 * device, and Refresh then updates their value, note and stale mark in place. Both decode from a
 * copy of the device's values, so one pass works on one set of them. The list is a control of the
 * view, shown by Resize and hidden by Hide.
 */
#include "model/CZELTConfigurationDoc.h"
#include "state/StateDecoder.h"

#include "state/DeviceStatePanel.h"

#include "views/CZELTConfigurationView.h"
#include "views/ControlIds.h"
#include "views/PanelDrawing.h"
#include "views/ParameterListCtrl.h"

#include <QPainter>

#include <algorithm>

namespace {} // namespace

DeviceStatePanel::DeviceStatePanel(CZELTConfigurationView& owner)
    : DevicePanel(owner), headingFont_(makePanelFont(14, 400)),
      stateList_(new ParameterListCtrl(&owner, ControlId::StateList)) {
    owner.addControl(stateList_, ControlId::StateList);
    stateList_->hide();
}

// Deleting a child widget also takes it off its parent's list, so the view does not delete it
// again.
DeviceStatePanel::~DeviceStatePanel() { delete stateList_; }

void DeviceStatePanel::Activate(std::uint8_t device, std::uint16_t) {
    deviceIndex = device;
    Resize(owner().width(), owner().height());
    stateList_->DeleteAllRows();
    const DeviceValues values = owner().document().devices[deviceIndex].values();
    std::string identifier, name, value, note;
    // Rows are added in code order because Refresh uses the code as the row number; this holds as
    // long as each code decodes to a row.
    for (int code = 0; code < stateItemCount(); ++code)
        if (decodeStateItem(values, code, identifier, name, value, note))
            stateList_->AddRow(qtText(identifier), qtText(name), qtText(value), qtText(note), nullptr);
    // The rows were added without a stale mark, which Refresh now sets.
    Refresh();
}

void DeviceStatePanel::Refresh() {
    const DeviceRecord& record = owner().document().devices[deviceIndex];
    const DeviceValues values = record.values();
    // Items decoded from replies the link has not renewed (it is down, or
    // this connection has not yet heard one) are those of the last reply,
    // shown grey; the link condition is current.
    std::string identifier, name, value, note;
    for (int code = 0; code < stateItemCount(); ++code)
        if (decodeStateItem(values, code, identifier, name, value, note)) {
            stateList_->SetCellText(code, ParameterListCtrl::kValueColumn, qtText(value));
            stateList_->SetCellText(code, ParameterListCtrl::kNoteColumn, qtText(note));
            stateList_->setRowStale(code, !stateItemFresh(values, code));
        }
    stateList_->RedrawChangedRows();
}

void DeviceStatePanel::Hide() { stateList_->hide(); }

void DeviceStatePanel::Focus() { stateList_->setFocus(); }

void DeviceStatePanel::FocusNext(int controlId) {
    if (controlId == ControlId::ParameterList) {
        stateList_->setFocus();
        return;
    }
    emit treeFocusRequested();
}

void DeviceStatePanel::Paint(QPainter& dc) {
    drawHeadingBar(dc, owner().width(), headingFont_, QStringLiteral("Состояние устройства."), kHeadingColour,
                   kHeadingColour);
}

void DeviceStatePanel::Resize(int cx, int cy) {
    // Leaves 32 pixels above for the heading: a view of 640 x 480 gives a list of 634 x 446. The
    // lower bound of 0 covers views smaller than the margins.
    stateList_->setGeometry(2, 32, std::max(0, cx - 6), std::max(0, cy - 34));
    stateList_->raise();
    stateList_->show();
}
