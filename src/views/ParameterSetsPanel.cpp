/*
 * Lists the ten parameter groups as links, created once and then only shown or hidden. The
 * position in the text table is the group number throughout: it selects the control id, the place
 * on the panel and the number sent with groupRequested. Activate only remembers the device, as the
 * links are the same for each one.
 */
#include "views/ParameterSetsPanel.h"

#include "views/CZELTConfigurationView.h"
#include "views/ControlIds.h"
#include "views/LinkLabel.h"
#include "views/PanelDrawing.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Reordering these texts would make a link open a different group from the one it names.
constexpr const char* kLinkTexts[ParameterSetsPanel::kLinkCount] = {
    "Дискретные входы", "Дискретные выходы",  "Аналоговые входы", "Аналоговые выходы", "Фиксированные уставки", "ФПД",
    "Логика",           "Нештатные ситуации", "Протокол",         "Общие параметры",
};

constexpr std::uint32_t kBarColour = 0x9B0000;     // RGB(0, 0, 155)
constexpr std::uint32_t kHeadingBehind = 0x7F0000; // RGB(0, 0, 127)
constexpr std::uint32_t kLinkColour = 0x7F0000;    // RGB(0, 0, 127)

constexpr int kLinkWidth = 260;

// The group names fit their links in the face the links ask for; a wider
// fallback face is narrowed just enough that the longest name fits too.
QFont fittedLinkFont() {
    QFont font = makePanelFont(24, 700);
    // Captures the font by reference, so each call measures it with the stretch set last.
    auto widest = [&font] {
        int width = 0;
        for (const char* text : kLinkTexts)
            width = std::max(width, QFontMetrics(font).horizontalAdvance(QString::fromUtf8(text)));
        return width;
    };
    // Narrows in steps of 2 percent from 100 and stops at the first fit. The last possible step
    // sets 50, so a very wide face may still exceed 260 pixels. A font that fits at once keeps its
    // stretch untouched.
    for (int stretch = 100; widest() > kLinkWidth && stretch > 50; stretch -= 2)
        font.setStretch(stretch - 2);
    return font;
}

} // namespace

ParameterSetsPanel::ParameterSetsPanel(CZELTConfigurationView& owner)
    : DevicePanel(owner), headingFont_(makePanelFont(14)), linkFont_(fittedLinkFont()) {
    for (int n = 0; n < kLinkCount; ++n) {
        auto* label = new LinkLabel(QString::fromUtf8(kLinkTexts[n]));
        label->hide();
        owner.addControl(label, ControlId::groupLink(n));
        // n is captured by value, because the loop variable is gone by the time a link is clicked.
        connect(label, &LinkLabel::clicked, this, [this, n] { emit groupRequested(static_cast<std::uint16_t>(n)); });
        // Rectangle (20, 40 + 30n) - (280, 80 + 30n): each overlaps the next by 10.
        label->setGeometry(20, 40 + 30 * n, kLinkWidth, 40);
        // The Tab key can focus a link, but a mouse click leaves the focus where it was.
        label->setFocusPolicy(Qt::TabFocus);
        label->setLinkIndex(static_cast<std::uint8_t>(n));
        label->setFont(linkFont_);
        label->setTextColour(kLinkColour);
        links_[static_cast<std::size_t>(n)] = label;
    }
}

// The panel deletes the links itself, so it has to be destroyed while they still exist.
ParameterSetsPanel::~ParameterSetsPanel() {
    for (LinkLabel* label : links_)
        delete label;
}

void ParameterSetsPanel::Activate(std::uint8_t device, std::uint16_t) {
    deviceIndex = device;
    for (LinkLabel* label : links_)
        label->show();
}

// Nothing on this panel depends on device values, so a periodic refresh has no work here.
void ParameterSetsPanel::Refresh() {}

void ParameterSetsPanel::Hide() {
    for (LinkLabel* label : links_)
        label->hide();
}

QString ParameterSetsPanel::headingText() { return QStringLiteral("Наборы параметров."); }

void ParameterSetsPanel::Paint(QPainter& dc) {
    // Saved and restored so that the black pen does not leak into whatever is painted next.
    dc.save();
    dc.setPen(Qt::black);
    drawHeadingBar(dc, owner().width(), headingFont_, headingText(), kBarColour, kHeadingBehind);
    dc.restore();
}
