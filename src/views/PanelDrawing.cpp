#include "views/PanelDrawing.h"

#include "views/BgrColour.h"

#include <QFontMetrics>
#include <QStringList>

#include <QPainter>
#include <algorithm>

QFont makePanelFont(int pixelHeight, int weight, const char* face, bool fixedPitch) {
    QFont font;
    QStringList families{QString::fromLatin1(face)};
    // Faces of similar metrics, should the one asked for be missing; after
    // them Qt falls back to the system's face for the style hint.
    if (fixedPitch)
        families << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("Liberation Mono")
                 << QStringLiteral("Noto Sans Mono");
    else
        families << QStringLiteral("Microsoft Sans Serif") << QStringLiteral("Liberation Sans")
                 << QStringLiteral("Arial") << QStringLiteral("DejaVu Sans Condensed");
    font.setFamilies(families);
    font.setStyleHint(fixedPitch ? QFont::Monospace : QFont::SansSerif);
    font.setFixedPitch(fixedPitch);
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    // The height is that of the character cell (ascent plus descent), as a
    // font's height is given on the original platform; Qt's pixel size is
    // the em, so scale it down until the cell fits.
    font.setPixelSize(pixelHeight);
    const qreal cell = QFontMetricsF(font).height();
    if (cell > pixelHeight)
        font.setPixelSize(std::max(1, static_cast<int>(pixelHeight * pixelHeight / cell + 0.5)));
    return font;
}

void drawTextAt(QPainter& dc, int x, int y, const QString& text) {
    dc.drawText(x, y + dc.fontMetrics().ascent(), text);
}

void drawOpaqueTextAt(QPainter& dc, int x, int y, const QString& text, std::uint32_t background) {
    const QFontMetrics metrics = dc.fontMetrics();
    dc.fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), colourFromBgr(background));
    drawTextAt(dc, x, y, text);
}

void drawFilledRect(QPainter& dc, int left, int top, int right, int bottom, std::uint32_t fill) {
    if (right <= left || bottom <= top)
        return;
    dc.save();
    dc.setBrush(colourFromBgr(fill));
    // A one-pixel pen outlines the last pixel inside; Qt's rectangle of width
    // w covers w + 1 pixels with that pen.
    dc.drawRect(left, top, right - left - 1, bottom - top - 1);
    dc.restore();
}

void drawHeadingBar(QPainter& dc, int width, const QFont& font, const QString& text, std::uint32_t barColour,
                    std::uint32_t textBackground) {
    drawFilledRect(dc, 0, 0, width, 20, barColour);
    dc.save();
    dc.setFont(font);
    dc.setPen(Qt::white);
    drawOpaqueTextAt(dc, 8, 2, text, textBackground);
    dc.restore();
}
