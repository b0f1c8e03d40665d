// Keeps the mouse wheel from changing a control the user has not focused: a
// wheel turned over a list while reading the panel must not pick another row
// (and, for the connection lists, store it in the profile). The guarded
// control no longer takes focus from the wheel either; once focused by a
// click or Tab, the wheel works as usual.
#pragma once

#include <QObject>

class QWidget;

class UnfocusedWheelGuard : public QObject {
    Q_OBJECT
public:
    // Guards `control`; the guard is the control's child.
    static void install(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
