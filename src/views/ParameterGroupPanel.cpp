/*
 * Shows one parameter group of one device as two lists, settings above and live values below.
 * Activate picks the device and group, lays the lists out, appends the rows once and then calls
 * Refresh, which from then on rewrites only the cells that can change. Both passes walk the group
 * by the same row index, so a list row and its index in the group have to stay in step. An
 * activated settings row goes to the edit dialog and is followed by another Refresh; live rows
 * carry no descriptor and are not connected to it.
 */
#include "model/CZELTConfigurationDoc.h"
#include "model/DeviceValueTexts.h"

#include "views/ParameterGroupPanel.h"

#include "views/CControlTreeView.h"
#include "views/CZELTConfigurationView.h"
#include "views/ControlIds.h"
#include "views/PanelDrawing.h"
#include "views/ParameterListCtrl.h"
#include "views/ParameterRowEdit.h"

#include <QPainter>

#include <algorithm>

namespace {

QString statusNote(const DeviceValues& values, const ParameterDescriptor& descriptor) {
    return qtText(parameterStatusNote(values.parameterState(descriptor.number)));
}

// A value never read or whose read failed is only the memory's placeholder:
// its cell stays empty and the note says why.
QString shownValue(const DeviceValues& values, const ParameterDescriptor& descriptor, const std::string& value) {
    return values.parameterState(descriptor.number).known() ? qtText(value) : QString();
}
} // namespace

ParameterGroupPanel::ParameterGroupPanel(CZELTConfigurationView& owner)
    : DevicePanel(owner), headingFont_(makePanelFont(14, 400)) {
    parameterList_ = createList(ControlId::ParameterList);
    liveList_ = createList(ControlId::LiveValueList);
    connect(parameterList_, &ParameterListCtrl::rowActivated, this, &ParameterGroupPanel::OnListItemActivate);
}

// The lists are children of the view but are deleted here, so the panel has to go while they still
// exist. Deleting a child widget takes it out of its parent's list, so the view does not delete it
// a second time.
ParameterGroupPanel::~ParameterGroupPanel() {
    delete parameterList_;
    delete liveList_;
}

// The view is the parent, which makes the coordinates in Resize the view's own. The list stays
// hidden until Resize shows it.
ParameterListCtrl* ParameterGroupPanel::createList(int controlId) {
    auto* list = new ParameterListCtrl(&owner(), controlId);
    owner().addControl(list, controlId);
    list->hide();
    return list;
}

// The device and group have to be stored first, because filling, refreshing and the heading all
// read them. Resize also shows the lists, and the closing Refresh sets the grey marks, which
// fillLists leaves alone and which survive DeleteAllRows.
void ParameterGroupPanel::Activate(std::uint8_t device, std::uint16_t group) {
    groupIndex_ = static_cast<std::uint8_t>(group);
    deviceIndex = device;
    Resize(owner().width(), owner().height());
    parameterList_->DeleteAllRows();
    liveList_->DeleteAllRows();
    fillLists();
    Refresh();
}

void ParameterGroupPanel::fillLists() {
    const DeviceValues values = owner().document().devices[deviceIndex].values();
    std::string identifier, name, value;
    for (int row = 0; row < groupParameterCount(groupIndex_); ++row) {
        const ParameterDescriptor* descriptor = nullptr;
        if (formatParameter(values, groupIndex_, row, identifier, name, value, descriptor))
            parameterList_->AddRow(qtText(identifier), qtText(name), shownValue(values, *descriptor, value),
                                   statusNote(values, *descriptor), descriptor);
    }
    for (int row = 0; row < liveValueCount(groupIndex_); ++row)
        if (formatLiveValue(values, groupIndex_, row, identifier, name, value))
            liveList_->AddRow(qtText(identifier), qtText(name), qtText(value), QString(), nullptr);
}

void ParameterGroupPanel::Refresh() {
    const DeviceRecord& record = owner().document().devices[deviceIndex];
    const DeviceValues values = record.values();
    // Live values are polled: until a reply of this connection renews them
    // (and while the link is down) they are the last ones received, grey.
    std::string identifier, name, value;
    for (int row = 0; row < groupParameterCount(groupIndex_); ++row) {
        const ParameterDescriptor* descriptor = nullptr;
        if (formatParameter(values, groupIndex_, row, identifier, name, value, descriptor)) {
            parameterList_->SetCellText(row, ParameterListCtrl::kValueColumn, shownValue(values, *descriptor, value));
            parameterList_->SetCellText(row, ParameterListCtrl::kNoteColumn, statusNote(values, *descriptor));
        }
    }
    for (int row = 0; row < liveValueCount(groupIndex_); ++row)
        if (formatLiveValue(values, groupIndex_, row, identifier, name, value)) {
            liveList_->SetCellText(row, ParameterListCtrl::kValueColumn, qtText(value));
            const LiveValueDescriptor* live = groupLiveValue(groupIndex_, row);
            // State bytes and analog values are renewed separately, so one kind can turn grey
            // while the other stays current.
            const bool fresh = live->kind == LiveValueKind::StateByte ? values.stateFresh() : values.analogFresh();
            liveList_->setRowStale(row, !fresh);
        }
    // Requested once after both loops, so a row whose text and grey mark both changed is drawn
    // once.
    parameterList_->RedrawChangedRows();
    liveList_->RedrawChangedRows();
}

void ParameterGroupPanel::Hide() {
    parameterList_->hide();
    liveList_->hide();
}

void ParameterGroupPanel::Focus() { parameterList_->setFocus(); }

// Focus runs from the parameters to the live values, and from there back to the tree.
void ParameterGroupPanel::FocusNext(int controlId) {
    if (controlId == ControlId::ParameterList) {
        liveList_->setFocus();
        return;
    }
    emit treeFocusRequested();
}

QString ParameterGroupPanel::headingText() const {
    const DeviceRecord& record = owner().document().devices[deviceIndex];
    // A group index past the table falls back to the name of group 0 instead of reading beyond the
    // array.
    const std::string& group = record.groupNames[groupIndex_ < kGroupCount ? groupIndex_ : 0];
    return QStringLiteral("Набор параметров: ") + qtText(group) + QStringLiteral(".");
}

void ParameterGroupPanel::Paint(QPainter& dc) {
    drawHeadingBar(dc, owner().width(), headingFont_, headingText(), kHeadingColour, kHeadingColour);
}

void ParameterGroupPanel::Resize(int cx, int cy) {
    // Two thirds of the height below the heading for the parameters, the
    // rest for the live values, 3 pixels apart.
    const int h = (2 * cy - 74) / 3;
    // For cy = 500, h is 926 / 3 = 308: the upper list covers 32 to 308, the lower starts at 311
    // and is 187 high, ending at 498. The max calls keep a very small view from giving negative
    // sizes.
    const int width = std::max(0, cx - 6);
    parameterList_->setGeometry(2, 32, width, std::max(0, h - 32));
    liveList_->setGeometry(2, h + 3, width, std::max(0, cy - h - 5));
    for (ParameterListCtrl* list : {parameterList_, liveList_}) {
        list->raise();
        list->show();
    }
}

void ParameterGroupPanel::OnListItemActivate(int row) {
    // A row without a descriptor opens no dialog.
    if (const ParameterDescriptor* descriptor = parameterList_->rowData(row))
        editParameterOfCurrentDevice(owner(), *descriptor);
    Refresh();
}
