/*
 * Paints the toolbar pictures from a few shared shapes on a transparent pixmap. toolbarImage picks
 * the shapes by command id, and later ones cover earlier ones, so the order of the calls matters.
 * The helpers set the pen and brush they need and leave them changed, so none may rely on what the
 * painter held before.
 */
#include "shell/ToolbarImages.h"

#include "shell/DeviceCommands.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kOutline(40, 40, 40);

// The back of the folder comes first and the lighter front flap is laid over it. Corners at half
// pixels let a one-pixel outline fill whole pixels instead of blurring over two.
void drawFolder(QPainter& dc) {
    dc.setPen(QPen(kOutline, 1));
    dc.setBrush(QColor(235, 190, 70));
    dc.drawPolygon(QPolygonF({{0.5, 3.5}, {5.5, 3.5}, {7, 5}, {12.5, 5}, {12.5, 13.5}, {0.5, 13.5}}));
    dc.setBrush(QColor(250, 220, 120));
    dc.drawPolygon(QPolygonF({{2.5, 7.5}, {15.5, 7.5}, {12.5, 13.5}, {0.5, 13.5}}));
}

void drawDisk(QPainter& dc) {
    dc.setPen(QPen(kOutline, 1));
    dc.setBrush(QColor(60, 90, 170));
    dc.drawRect(QRectF(1.5, 1.5, 12, 12));
    dc.setBrush(Qt::white);
    dc.drawRect(QRectF(3.5, 1.5, 8, 5));
    dc.setBrush(QColor(200, 200, 200));
    dc.drawRect(QRectF(4.5, 9.5, 6, 4));
}

// One wave of two curves that meet at the centre of the box. For the box (4, 2, 7, 4) it runs from
// (4, 4) up towards y = 2, through (7.5, 4), down towards y = 6 and ends at (11, 4).
void drawWave(QPainter& dc, QRectF box) {
    QPainterPath wave;
    wave.moveTo(box.left(), box.center().y());
    wave.cubicTo(box.left() + box.width() * 0.25, box.top(), box.left() + box.width() * 0.25, box.top(),
                 box.center().x(), box.center().y());
    wave.cubicTo(box.right() - box.width() * 0.25, box.bottom(), box.right() - box.width() * 0.25, box.bottom(),
                 box.right(), box.center().y());
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(QColor(210, 30, 30), 1.4));
    dc.drawPath(wave);
}

void drawDevice(QPainter& dc, QRectF box) {
    dc.setPen(QPen(kOutline, 1));
    dc.setBrush(QColor(190, 195, 205));
    dc.drawRect(box);
    dc.setPen(Qt::NoPen);
    dc.setBrush(QColor(30, 190, 40));
    dc.drawEllipse(QPointF(box.left() + 2.5, box.top() + 2.5), 1.3, 1.3);
    dc.setBrush(QColor(40, 60, 90));
    dc.drawRect(QRectF(box.left() + 1.5, box.bottom() - 3.5, box.width() - 3, 2));
}

void drawArrow(QPainter& dc, QPointF from, QPointF to) {
    dc.setPen(QPen(QColor(20, 110, 30), 2));
    dc.drawLine(from, to);
    // Points from the tip back along the shaft. An arrow from x = 3 to x = 9 gets -1, which puts
    // the tip at 8.5 and the base of the head at 5. Only x is compared, so the head suits
    // horizontal arrows.
    const qreal dir = to.x() > from.x() ? -1 : 1;
    dc.setPen(Qt::NoPen);
    dc.setBrush(QColor(20, 110, 30));
    dc.drawPolygon(QPolygonF({to + QPointF(dir * 0.5, 0), to + QPointF(dir * 4, -3.5), to + QPointF(dir * 4, 3.5)}));
}

void drawSheet(QPainter& dc, QRectF box) {
    dc.setPen(QPen(kOutline, 1));
    dc.setBrush(Qt::white);
    dc.drawRect(box);
    dc.setPen(QPen(QColor(120, 120, 160), 1));
    // Text lines stand 2.5 apart and stop short of the lower edge: a sheet from y = 5.5 to 14.5
    // gets them at 8, 10.5 and 13.
    for (qreal y = box.top() + 2.5; y < box.bottom() - 1; y += 2.5)
        dc.drawLine(QPointF(box.left() + 2, y), QPointF(box.right() - 2, y));
}

} // namespace

QPixmap toolbarImage(int id) {
    if (!CommandId::isDeviceCommand(id))
        return {};
    QPixmap pixmap(kToolbarImageWidth, kToolbarImageHeight);
    // A new pixmap has undefined contents, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter dc(&pixmap);
    dc.setRenderHint(QPainter::Antialiasing);
    switch (id) {
    case CommandId::LoadParameterFile:
        drawFolder(dc);
        drawSheet(dc, QRectF(8.5, 0.5, 6, 7));
        break;
    case CommandId::SaveParameterFile:
        drawDisk(dc);
        break;
    case CommandId::ReadDeviceParameters: // device -> sheet
        drawDevice(dc, QRectF(0.5, 0.5, 7, 9));
        drawSheet(dc, QRectF(9.5, 5.5, 6, 9));
        drawArrow(dc, QPointF(3, 12.5), QPointF(9, 12.5));
        break;
    case CommandId::WriteDeviceParameters: // sheet -> device
        drawSheet(dc, QRectF(0.5, 0.5, 6, 9));
        drawDevice(dc, QRectF(8.5, 5.5, 7, 9));
        drawArrow(dc, QPointF(1, 12.5), QPointF(7.5, 12.5));
        break;
    case CommandId::SaveOscillogramFile:
        drawDisk(dc);
        // The wave's box lies within the disk's white label, which spans (3.5, 1.5) to (11.5,
        // 6.5).
        drawWave(dc, QRectF(4, 2, 7, 4));
        break;
    case CommandId::LoadOscillogramFile:
        drawFolder(dc);
        drawWave(dc, QRectF(3, 8.5, 9, 4));
        break;
    default:
        break;
    }
    return pixmap;
}
