/*
 * Activate stores the device and sub-index, and Paint composes the heading from them and the fixed
 * kind at every call, so a repaint after Activate shows the new selection. Activate itself
 * requests no repaint.
 */
#include "views/HeadingOnlyPanel.h"

#include "model/ParameterCatalogue.h"
#include "views/CZELTConfigurationView.h"
#include "views/PanelDrawing.h"

#include <QPainter>

HeadingOnlyPanel::HeadingOnlyPanel(CZELTConfigurationView& owner, PanelKind kind)
    : DevicePanel(owner), kind_(kind), headingFont_(makePanelFont(14)) {}

void HeadingOnlyPanel::Activate(std::uint8_t device, std::uint16_t subIndex) {
    deviceIndex = device;
    subIndex_ = subIndex;
}

QString HeadingOnlyPanel::headingText() const {
    switch (kind_) {
    case PanelKind::Connection:
        return QStringLiteral("Устройство %1.").arg(deviceIndex);
    case PanelKind::State:
        return QStringLiteral("Состояние устройства.");
    case PanelKind::GroupParameters:
        // The sub-index is used to index the group table, so kGroupCount or more gets the heading
        // with an empty title instead of reading past the end.
        if (subIndex_ < kGroupCount)
            return QStringLiteral("Набор параметров: %1.").arg(QString::fromUtf8(parameterGroups()[subIndex_].title));
        return QStringLiteral("Набор параметров: .");
    case PanelKind::Oscilloscope:
        return QStringLiteral("Осциллограф.");
    case PanelKind::AllParameters:
        return QStringLiteral("Все параметры.");
    // These two kinds yield an empty text; Paint still draws the bar.
    case PanelKind::Summary:
    case PanelKind::ParameterSets:
        break;
    }
    return {};
}

void HeadingOnlyPanel::Paint(QPainter& dc) {
    drawHeadingBar(dc, owner().width(), headingFont_, headingText(), 0x7F0000, 0x7F0000);
}
