// A paint device that records what is painted on it: every text with its
// top-left corner, pen colour and font, and every filled rectangle with its
// brush colour. Lets a test check a panel's Paint exactly.
#pragma once

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct RecordedText {
    QPointF topLeft;
    QString text;
    QColor colour;
    QFont font;
};

struct RecordedRect {
    QRectF rect;
    QColor fill;
    QColor outline; // invalid when drawn without a pen
};

class RecordingPaintEngine;

class RecordingPaintDevice : public QPaintDevice {
public:
    RecordingPaintDevice(int width, int height);
    ~RecordingPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    const std::vector<RecordedText>& texts() const;
    const std::vector<RecordedRect>& rects() const;
    // The first recorded text equal to `text`.
    std::optional<RecordedText> findText(const QString& text) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int width_;
    int height_;
    std::unique_ptr<RecordingPaintEngine> engine_;
};
