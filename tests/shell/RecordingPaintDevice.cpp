/*
 * Stores text and rectangles as data instead of drawing them, so that painting can be checked
 * without comparing pixels. A QPainter opened on the device gets its engine, which follows pen,
 * brush and transform through updateState() and uses them when a draw call arrives. Positions are
 * stored in device coordinates, and records pile up over the device's whole life because begin()
 * clears nothing. Pixmaps and polygons leave no record.
 */
#include "RecordingPaintDevice.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QTransform>

class RecordingPaintEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating any of them, so coordinates arrive
    // untransformed and the draw methods map them.
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& changed) override {
        if (changed.state() & QPaintEngine::DirtyPen)
            pen_ = changed.pen();
        if (changed.state() & QPaintEngine::DirtyBrush)
            brush_ = changed.brush();
        if (changed.state() & QPaintEngine::DirtyTransform)
            transform_ = changed.transform();
    }

    void drawTextItem(const QPointF& baseline, const QTextItem& item) override {
        // Qt passes the baseline; with an ascent of 12 and no transform, a baseline at y 30 is
        // recorded as top 18.
        const QPointF topLeft = transform_.map(baseline - QPointF(0, QFontMetrics(item.font()).ascent()));
        // Qt hands over one item per script run; runs that continue the
        // previous text on its line make one text again.
        if (!texts.empty()) {
            RecordedText& last = texts.back();
            const qreal end = last.topLeft.x() + QFontMetricsF(last.font).horizontalAdvance(last.text);
            // The tolerance absorbs rounding of advances: if the last text ends at 50.4, a run at
            // 51 joins it and one at 52 starts a new record.
            if (last.topLeft.y() == topLeft.y() && last.colour == pen_.color() && qAbs(end - topLeft.x()) < 1.5) {
                last.text += item.text();
                return;
            }
        }
        texts.push_back({topLeft, item.text(), pen_.color(), item.font()});
    }

    void drawRects(const QRectF* rectangles, int count) override {
        for (int k = 0; k < count; ++k) {
            // A default QColor is invalid, which marks a rectangle without an outline.
            const QColor outline = pen_.style() == Qt::NoPen ? QColor() : pen_.color();
            rects.push_back({transform_.mapRect(rectangles[k]), brush_.color(), outline});
        }
    }
    void drawRects(const QRect* rectangles, int count) override {
        for (int k = 0; k < count; ++k) {
            const QRectF rect(rectangles[k]);
            drawRects(&rect, 1);
        }
    }

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

    std::vector<RecordedText> texts;
    std::vector<RecordedRect> rects;

private:
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
};

RecordingPaintDevice::RecordingPaintDevice(int width, int height)
    : width_(width), height_(height), engine_(std::make_unique<RecordingPaintEngine>()) {}

// Defined here because unique_ptr needs the complete engine type to delete it.
RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine* RecordingPaintDevice::paintEngine() const { return engine_.get(); }
const std::vector<RecordedText>& RecordingPaintDevice::texts() const { return engine_->texts; }
const std::vector<RecordedRect>& RecordingPaintDevice::rects() const { return engine_->rects; }

std::optional<RecordedText> RecordingPaintDevice::findText(const QString& text) const {
    for (const RecordedText& recorded : engine_->texts) {
        if (recorded.text == text)
            return recorded;
    }
    return std::nullopt;
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
        return width_;
    case PdmHeight:
        return height_;
    case PdmWidthMM:
        // At 96 dpi a pixel is 25.4 / 96 mm; multiplying first keeps the integer division precise,
        // so 100 pixels give 26 mm.
        return width_ * 254 / 960;
    case PdmHeightMM:
        return height_ * 254 / 960;
    case PdmNumColors:
        return 1 << 24;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}
