// A click target over a colour rectangle that the oscilloscope's picture
// paints: a button that draws nothing, so the view's drawing shows through.
#pragma once

#include <QAbstractButton>

class ColourSwatchWidget : public QAbstractButton {
public:
    explicit ColourSwatchWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
