/*
 * Turns mouse presses, timer ticks and arrow keys into steps of one position. All of them go
 * through stepBy(), which clamps the position and writes it to the field, while setPosition()
 * writes it silently. heldStep_ links the mouse, the repeat timer and the painting of the pressed
 * arrow. The field is not owned and must outlive the use of this control.
 */
#include "scope/OffsetSpinWidget.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOption>
#include <algorithm>

namespace {
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatPeriodMs = 80;
} // namespace

OffsetSpinWidget::OffsetSpinWidget(QLineEdit& buddy, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), buddy_(&buddy), minimum_(minimum), maximum_(maximum), position_(clamped(0)) {
    setFocusPolicy(Qt::NoFocus);
    buddy_->installEventFilter(this);
    connect(&repeat_, &QTimer::timeout, this, &OffsetSpinWidget::repeatStep);
    setPosition(position_);
}

int OffsetSpinWidget::clamped(int position) const { return std::clamp(position, minimum_, maximum_); }

void OffsetSpinWidget::setPosition(int position) {
    position_ = clamped(position);
    const QSignalBlocker quiet(buddy_);
    writeBuddy();
}

void OffsetSpinWidget::stepBy(int steps) {
    const int next = clamped(position_ + steps);
    // At an end of the range nothing is written, so the field reports no change.
    if (next == position_ || !isEnabled())
        return;
    position_ = next;
    writeBuddy();
}

void OffsetSpinWidget::writeBuddy() {
    const QString text = QString::number(position_);
    if (buddy_->text() != text)
        buddy_->setText(text);
}

void OffsetSpinWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int half = height() / 2;
    // The lower half takes the odd pixel: a height of 21 splits into 10 and 11.
    const QRect halves[] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    const QStyle::PrimitiveElement arrows[] = {QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown};
    for (int k = 0; k < 2; ++k) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = halves[k];
        if (heldStep_ == (k == 0 ? 1 : -1))
            option.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        style()->drawPrimitive(arrows[k], &option, &painter, this);
    }
}

void OffsetSpinWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    heldStep_ = event->position().y() < height() / 2.0 ? 1 : -1;
    stepBy(heldStep_);
    // The first repeat comes after the longer delay, then repeatStep() restarts the timer with the
    // short period. An arrow held for 600 ms steps at 0, 400, 480 and 560 ms.
    repeat_.start(kRepeatDelayMs);
    update();
}

void OffsetSpinWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        heldStep_ = 0;
        repeat_.stop();
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void OffsetSpinWidget::repeatStep() {
    // Reached when a listener of the field disables the control during the step in
    // mousePressEvent: changeEvent clears heldStep_, but the timer is started afterwards.
    if (heldStep_ == 0) {
        repeat_.stop();
        return;
    }
    stepBy(heldStep_);
    repeat_.start(kRepeatPeriodMs);
}

bool OffsetSpinWidget::stepForKey(int key) {
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    stepBy(key == Qt::Key_Up ? 1 : -1);
    return true;
}

void OffsetSpinWidget::keyPressEvent(QKeyEvent* event) {
    if (!stepForKey(event->key()))
        QWidget::keyPressEvent(event);
}

// A disabled control stops repeating and ignores the keys of its field.
void OffsetSpinWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // Cleared here because the release of the button may not reach a disabled widget.
        heldStep_ = 0;
        repeat_.stop();
    }
    QWidget::changeEvent(event);
}

bool OffsetSpinWidget::eventFilter(QObject* watched, QEvent* event) {
    // True swallows Up and Down before the field sees them; false lets its other keys through.
    if (watched == buddy_ && event->type() == QEvent::KeyPress && isEnabled())
        return stepForKey(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}
