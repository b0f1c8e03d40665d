/*
 * Takes clicks under a pointing-hand cursor without keyboard focus or any drawing.
 */
#include "scope/ColourSwatchWidget.h"

ColourSwatchWidget::ColourSwatchWidget(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatchWidget::paintEvent(QPaintEvent*) {}
