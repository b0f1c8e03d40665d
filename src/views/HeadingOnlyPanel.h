// A panel that paints its heading bar and nothing else: stands in for a panel
// whose controls are not there yet, so the tree can select every node kind.
#pragma once

#include "views/DevicePanel.h"
#include "views/PanelKind.h"

#include <QFont>

class HeadingOnlyPanel : public DevicePanel {
public:
    HeadingOnlyPanel(CZELTConfigurationView& owner, PanelKind kind);

    void Activate(std::uint8_t deviceIndex, std::uint16_t subIndex) override;
    void Paint(QPainter& dc) override;

    QString headingText() const;

private:
    PanelKind kind_;
    std::uint16_t subIndex_ = 0;
    QFont headingFont_;
};
