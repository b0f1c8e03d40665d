/*
 * Paints a summary of a device: a heading with its number, its link state and the names of its two
 * files. Activate stores the index and calls Refresh. Paint takes its texts from headingText and
 * bodyLines at the time of drawing, so nothing shown is cached in the panel.
 */
#include "model/CZELTConfigurationDoc.h"

#include "state/DeviceSummaryPanel.h"

#include "views/BgrColour.h"
#include "views/CZELTConfigurationView.h"
#include "views/PanelDrawing.h"

#include <QPainter>

namespace {

// Colours hold blue in the high byte and red in the low one, so 0x7F0000 is a dark blue and
// 0x0000FF is red.
constexpr std::uint32_t kBarColour = 0x7F0000;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kGreen = 0x007F00;

} // namespace

DeviceSummaryPanel::DeviceSummaryPanel(CZELTConfigurationView& owner)
    : DevicePanel(owner), headingFont_(makePanelFont(14)), textFont_(makePanelFont(14)) {}

void DeviceSummaryPanel::Activate(std::uint8_t device, std::uint16_t) {
    deviceIndex = device;
    Refresh();
}

QString DeviceSummaryPanel::headingText() const { return QStringLiteral("Устройство %1.").arg(deviceIndex); }

std::vector<DeviceSummaryPanel::Line> DeviceSummaryPanel::bodyLines() const {
    const DeviceRecord& record = owner().document().current();
    std::vector<Line> lines{
        {{8, 50}, QStringLiteral("Имя файла переменных: ") + QString::fromStdString(record.parameterFileName), kBlack},
        {{8, 74},
         QStringLiteral("Имя файла осциллографа: ") + QString::fromStdString(record.oscillogramFileName),
         kBlack},
    };
    const std::uint8_t link = record.linkState();
    // Link states other than 0 and 1 add no line, which leaves the place at y = 26 empty. Lines
    // carry their own positions, so this one may come last in the list and still appear on top.
    if (link == 0)
        lines.push_back({{8, 26}, QStringLiteral("Состояние устройства: отключено"), kRed});
    else if (link == 1)
        lines.push_back({{8, 26}, QStringLiteral("Состояние устройства: подключено"), kGreen});
    return lines;
}

void DeviceSummaryPanel::Paint(QPainter& dc) {
    const int width = owner().width();
    // Font and pen change from line to line below; the caller gets its own back at restore().
    dc.save();
    dc.setPen(Qt::black);
    drawFilledRect(dc, 0, 0, width, 20, kBarColour);
    drawFilledRect(dc, 0, 152, width, 172, kBarColour);

    dc.setFont(headingFont_);
    dc.setPen(colourFromBgr(kPanelWhite));
    drawOpaqueTextAt(dc, 8, 2, headingText(), kBarColour);

    dc.setFont(textFont_);
    for (const Line& line : bodyLines()) {
        dc.setPen(colourFromBgr(line.colour));
        drawOpaqueTextAt(dc, line.position.x(), line.position.y(), line.text, kPanelWhite);
    }
    dc.restore();
}
