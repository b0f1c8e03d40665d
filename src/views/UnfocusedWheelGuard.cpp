/*
 * Filters a control's wheel events and discards those that arrive while it lacks focus.
 */
#include "views/UnfocusedWheelGuard.h"

#include <QEvent>
#include <QWidget>

void UnfocusedWheelGuard::install(QWidget* control) {
    // Only the wheel's share of the policy is taken away; controls with a narrower policy keep
    // theirs.
    if (control->focusPolicy() == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new UnfocusedWheelGuard(control));
}

bool UnfocusedWheelGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        const auto* control = static_cast<QWidget*>(watched);
        if (!control->hasFocus()) {
            // Ignored as well as filtered, the event goes on to the parent widget, so a
            // surrounding panel can still scroll.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
