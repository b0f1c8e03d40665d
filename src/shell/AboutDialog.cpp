#include "shell/AboutDialog.h"

#include "views/PanelDrawing.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// Dialog units of the dialog's font: a quarter of the average character
// width horizontally, an eighth of the character height vertically.
struct DialogUnits {
    explicit DialogUnits(const QFont& font) : metrics(font) {}
    int x(int units) const { return units * metrics.averageCharWidth() / 4; }
    int y(int units) const { return units * metrics.height() / 8; }
    QFontMetrics metrics;
};

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("О программе..."));
    setModal(true);
    QFont dialogFont = makePanelFont(13);
    setFont(dialogFont);
    const DialogUnits du(dialogFont);
    // 235 x 55 dialog units; wider only if this font needs it for the text.
    const int textWidth = std::max(du.x(119), du.metrics.horizontalAdvance(aboutText()) + 2);
    const int width = std::max(du.x(235), du.x(40) + textWidth + du.x(10) + du.x(50) + du.x(7));
    setFixedSize(width, du.y(55));

    auto* image = new QLabel(this);
    image->setPixmap(picture());
    image->setGeometry(du.x(11), du.y(11), 32, 32);

    auto* text = new QLabel(aboutText(), this);
    text->setGeometry(du.x(40), du.y(10), textWidth, du.y(8) + 2);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(width - du.x(7) - du.x(50), du.y(7), du.x(50), du.y(14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString AboutDialog::aboutText() { return QStringLiteral("Конфируратор ЗЕЛТ Версия 1.0"); }

// A relay unit with its three lamps and a current trace on its display.
QPixmap AboutDialog::picture() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter dc(&pixmap);
    dc.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, 32);
    body.setColorAt(0, QColor(205, 210, 220));
    body.setColorAt(1, QColor(140, 148, 165));
    dc.setPen(QPen(QColor(50, 55, 70), 1));
    dc.setBrush(body);
    dc.drawRoundedRect(QRectF(2.5, 1.5, 27, 29), 3, 3);
    dc.setBrush(QColor(20, 40, 30));
    dc.drawRect(QRectF(6.5, 5.5, 19, 11));
    dc.setPen(QPen(QColor(90, 230, 110), 1.2));
    dc.drawPolyline(QPolygonF({{7.5, 13}, {11, 13}, {13, 8}, {16, 14}, {19, 9}, {22, 12}, {25, 12}}));
    const QColor lamps[3] = {QColor(220, 30, 30), QColor(240, 200, 20), QColor(30, 190, 40)};
    for (int k = 0; k < 3; ++k) {
        dc.setPen(QPen(QColor(40, 40, 40), 0.8));
        dc.setBrush(lamps[k]);
        dc.drawEllipse(QPointF(9.5 + 6.5 * k, 23.5), 2.5, 2.5);
    }
    return pixmap;
}
