/*
 * treeImage() clears a pixmap to transparent and passes one antialiased painter to the helper for
 * the wanted picture; the lamp pictures all end in drawLamp(). Coordinates are fixed pixels on the
 * 24 x 16 ground, so changing the size constants would not scale the drawings. Each helper sets
 * the pen and brush it needs and relies on none left by another.
 */
#include "views/TreeImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

void drawLamp(QPainter& dc, QPointF centre, qreal radius, QColor colour) {
    // The bright centre sits up and to the left, which makes the lamp look round. With radius 5.5
    // the gradient reaches 7.7, while the far rim is about 8.1 away; past its end the gradient
    // goes on in its last, darkest colour.
    QRadialGradient glow(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    glow.setColorAt(0, colour.lighter(170));
    glow.setColorAt(0.5, colour);
    glow.setColorAt(1, colour.darker(160));
    dc.setPen(QPen(colour.darker(220), 1));
    dc.setBrush(glow);
    dc.drawEllipse(centre, radius, radius);
}

void drawSingleLamp(QPainter& dc, QColor colour) {
    // A lamp on a small holder.
    dc.setPen(Qt::NoPen);
    // The holder goes first so that the lamp, which reaches down to 13, covers its upper edge at
    // 12.5.
    dc.setBrush(QColor(90, 90, 90));
    dc.drawRect(QRectF(9, 12.5, 6, 3));
    drawLamp(dc, QPointF(12, 7.5), 5.5, colour);
}

void drawPlug(QPainter& dc) {
    dc.setPen(QPen(QColor(60, 60, 60), 1.2));
    dc.drawLine(QPointF(1, 8), QPointF(6, 8)); // cable
    dc.setBrush(QColor(70, 70, 70));
    dc.drawRoundedRect(QRectF(6, 4, 8, 8), 1.5, 1.5); // body
    dc.setPen(QPen(QColor(200, 160, 40), 1.6));
    dc.drawLine(QPointF(14, 6), QPointF(19, 6)); // pins
    dc.drawLine(QPointF(14, 10), QPointF(19, 10));
    dc.setPen(QPen(QColor(60, 60, 60), 1.2));
    dc.setBrush(QColor(220, 220, 220));
    dc.drawRect(QRectF(20, 3, 3, 10)); // socket
}

void drawThreeLamps(QPainter& dc) {
    drawLamp(dc, QPointF(4.5, 8), 3.5, QColor(220, 30, 30));
    drawLamp(dc, QPointF(12, 8), 3.5, QColor(240, 200, 20));
    drawLamp(dc, QPointF(19.5, 8), 3.5, QColor(30, 190, 40));
}

void drawSheets(QPainter& dc) {
    dc.setPen(QPen(QColor(70, 70, 110), 1));
    // Drawn from back to front: the sheet for k = 2 lies at (11, 5) and ends at the lower edge,
    // 16; the white one for k = 0 lies at (5, 1) and comes last, covering the others.
    for (int k = 2; k >= 0; --k) {
        const QRectF sheet(5 + 3 * k, 1 + 2 * k, 11, 11);
        dc.setBrush(k == 0 ? QColor(255, 255, 255) : QColor(215, 225, 245));
        dc.drawRect(sheet.translated(0, 0));
    }
    dc.setPen(QPen(QColor(90, 110, 170), 1));
    // The lines, at 4.5, 7 and 9.5, stay inside the front sheet, which spans 1 to 12.
    for (int line = 0; line < 3; ++line)
        dc.drawLine(QPointF(7, 4.5 + 2.5 * line), QPointF(14, 4.5 + 2.5 * line));
}

void drawChart(QPainter& dc) {
    dc.setPen(QPen(QColor(40, 40, 40), 1));
    dc.setBrush(QColor(255, 255, 230));
    dc.drawRect(QRectF(2.5, 1.5, 19, 13));
    dc.setPen(QPen(QColor(180, 210, 180), 0.6));
    // Gives grid lines at 7, 11.5, 16 and 20.5.
    for (qreal x = 7; x < 21; x += 4.5)
        dc.drawLine(QPointF(x, 2), QPointF(x, 14));
    dc.drawLine(QPointF(3, 8), QPointF(21, 8));
    QPainterPath wave;
    wave.moveTo(3.5, 8);
    // The two curves join at (12, 8). A curve goes only three quarters of the way to its control
    // points, so the crest is at 2.75 and the trough at 13.25, both inside the frame.
    wave.cubicTo(7, 1, 10, 1, 12, 8);
    wave.cubicTo(14, 15, 17, 15, 20.5, 8);
    // drawPath() would otherwise fill the wave with the brush of the chart's ground.
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(QColor(220, 40, 40), 1.3));
    dc.drawPath(wave);
    dc.setPen(QPen(QColor(30, 80, 210), 1.3));
    dc.drawPolyline(QPolygonF({{3.5, 12}, {8, 11}, {12, 5}, {16, 6}, {20.5, 3.5}}));
}

} // namespace

QPixmap treeImage(TreeImage image) {
    QPixmap pixmap(kTreeImageWidth, kTreeImageHeight);
    pixmap.fill(Qt::transparent);
    QPainter dc(&pixmap);
    dc.setRenderHint(QPainter::Antialiasing);
    // A value outside the enumeration matches no case and yields a fully transparent picture.
    switch (image) {
    case TreeImage::RedLamp:
        drawSingleLamp(dc, QColor(220, 30, 30));
        break;
    case TreeImage::GreenLamp:
        drawSingleLamp(dc, QColor(30, 190, 40));
        break;
    case TreeImage::YellowLamp:
        drawSingleLamp(dc, QColor(240, 200, 20));
        break;
    case TreeImage::Plug:
        drawPlug(dc);
        break;
    case TreeImage::ThreeLamps:
        drawThreeLamps(dc);
        break;
    case TreeImage::Sheets:
        drawSheets(dc);
        break;
    case TreeImage::Chart:
        drawChart(dc);
        break;
    }
    return pixmap;
}
