/*
 * Mouse and keyboard input both end in the same clicked signal, and painting bypasses QLabel so
 * that the text colour and focus frame are drawn here. A mouse click is a left press and release
 * joined by pressed_; focus changes only schedule a repaint.
 */
#include "views/LinkLabel.h"

#include "views/BgrColour.h"
#include "views/PanelDrawing.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(false); }

// The text at the label's top-left corner on a white cell, cut at the
// label's edges; nothing else.
void LinkLabel::paintEvent(QPaintEvent*) {
    if (text().isEmpty())
        return;
    QPainter dc(this);
    dc.setFont(font());
    dc.setPen(colourFromBgr(textColour_));
    drawOpaqueTextAt(dc, 0, 0, text(), 0xFFFFFF);
    if (hasFocus()) {
        // A dotted frame around the text in its colour, whatever the style.
        const QFontMetrics metrics(font());
        // The frame is cut to the label so it stays visible when the text is wider.
        const QRect frame = QRect(0, 0, metrics.horizontalAdvance(text()), metrics.height()).intersected(rect());
        dc.setPen(QPen(colourFromBgr(textColour_), 1, Qt::DotLine));
        dc.setBrush(Qt::NoBrush);
        // A one-pixel pen covers one pixel more than the width given: for a 50-pixel text, width
        // 49 draws columns 0 to 49.
        dc.drawRect(frame.adjusted(0, 0, -1, -1));
    }
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key gives one click; its repeats go to QLabel.
        if (!event->isAutoRepeat()) {
            event->accept();
            emit clicked();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    update();
}

void LinkLabel::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    update();
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the label cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        emit clicked();
}
