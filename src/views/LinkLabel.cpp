#include "views/LinkLabel.h"

#include "views/BgrColour.h"
#include "views/PanelDrawing.h"

#include <QMouseEvent>
#include <QPainter>

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setWordWrap(false);
}

// The text at the label's top-left corner on a white cell, cut at the
// label's edges; nothing else.
void LinkLabel::paintEvent(QPaintEvent*)
{
    if (text().isEmpty())
        return;
    QPainter dc(this);
    dc.setFont(font());
    dc.setPen(colourFromBgr(textColour_));
    drawOpaqueTextAt(dc, 0, 0, text(), 0xFFFFFF);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        emit clicked();
}
