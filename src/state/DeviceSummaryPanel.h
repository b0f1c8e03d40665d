// The panel of a device's own tree node: a heading with the device number,
// the coloured link-state line and the names of the parameter and
// oscillogram files last used for the device. It has no controls; what it
// shows changes only when the view repaints.
#pragma once

#include "views/DevicePanel.h"

#include <QFont>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <vector>

class DeviceSummaryPanel : public DevicePanel {
public:
    // One text of the body: top-left corner, text and colour 0x00BBGGRR.
    struct Line {
        QPoint position;
        QString text;
        std::uint32_t colour;
    };

    explicit DeviceSummaryPanel(CZELTConfigurationView& owner);

    void Activate(std::uint8_t deviceIndex, std::uint16_t subIndex) override;
    void Paint(QPainter& dc) override;

    QString headingText() const;
    // The body lines in drawing order, from the current device's record.
    std::vector<Line> bodyLines() const;

private:
    QFont headingFont_;
    QFont textFont_;
};
