// An up-down control attached to a read-only number field: its two arrows
// (and the Up and Down keys, in the field or on the control) step a position
// within a range, and every step writes the new position into the field as a
// decimal number. Steps stop at the ends of the range; holding an arrow
// repeats the step.
//
// A step by the user changes the field's text with its signals on, so the
// field reports the change; setPosition changes it with the field's signals
// blocked, so loading a position is not taken for a user's step.
#pragma once

#include <QTimer>
#include <QWidget>

class QLineEdit;

class OffsetSpinWidget : public QWidget {
public:
    OffsetSpinWidget(QLineEdit& buddy, int minimum, int maximum, QWidget* parent = nullptr);

    int position() const { return position_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // Moves to `position` (clamped to the range) without a user change.
    void setPosition(int position);
    // One step up (+1) or down (-1), as a click on an arrow does.
    void stepBy(int steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int clamped(int position) const;
    bool stepForKey(int key);
    void writeBuddy();
    void repeatStep();

    QLineEdit* buddy_;
    int minimum_;
    int maximum_;
    int position_;
    int heldStep_ = 0; // +1 or -1 while an arrow is held
    QTimer repeat_;
};
