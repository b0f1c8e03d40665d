#include "scope/OscilloscopePlot.h"

#include "model/ValueFormat.h"
#include "views/BgrColour.h"
#include "views/PanelDrawing.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>

namespace {

constexpr std::uint32_t kDarkBlue = 0x7F0000;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

struct Legend {
    int x;
    int y;
    const char* text;
};
constexpr Legend kLegends[] = {
    {20, 460, "Луч 1"},         {20, 485, "Луч 2"},           {20, 510, "Луч 3"},
    {20, 535, "Луч 4"},         {45, 423, "- Цвет осей"},     {145, 423, "- Цвет фона"},
    {245, 423, "- Цвет сетки"}, {405, 423, "- Время записи"}, {605, 423, "- Частота сканир."},
    {620, 518, "Шаг сетки"},
};

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A pen as the drawing calls know it: width 0 or 1 is one pixel; wider pens
// end and join round.
QPen solidPen(std::uint32_t colour, int width) {
    QPen pen(colourFromBgr(colour), std::max(width, 1));
    if (width > 1) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

// A one-pixel horizontal or vertical line that leaves out its end point, as
// a line drawn from a current position does.
void drawLineTo(QPainter& dc, int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2)
        return;
    const int endX = x2 - (x2 > x1) + (x2 < x1);
    const int endY = y2 - (y2 > y1) + (y2 < y1);
    dc.drawLine(x1, y1, endX, endY);
}

} // namespace

OscilloscopePlot::OscilloscopePlot(QWidget& view)
    : view_(&view), headingFont_(makePanelFont(14, 400)), labelFont_(makePanelFont(14, 400)),
      smallFont_(makePanelFont(6, 400)) {}

bool OscilloscopePlot::paint(QPainter& dc, const QRegion& region, const PlotSettings& settings,
                             ScopeState& scope) {
    if (view_->size().isEmpty())
        return false;
    const bool current = surface_.size() == view_->size();
    if (current && !invalidates(region)) {
        dc.drawImage(0, 0, surface_);
        return false;
    }
    if (current && presenting_) {
        invalidatedWhilePresenting_ = true;
        dc.drawImage(0, 0, surface_);
        return false;
    }
    if (surface_.size() != view_->size())
        surface_ = QImage(view_->size(), QImage::Format_RGB32);
    surface_.fill(Qt::white);
    painting_ = true;
    {
        QPainter surface(&surface_);
        drawStaticPicture(surface, settings);
        drawValueLabels(surface, settings, scope);
        drawTraceSet(surface, settings, scope.traces, scope.firstShownSample,
                     plotRight(surface_.width()) - 32, true);
    }
    painting_ = false;
    dc.drawImage(0, 0, surface_);
    return true;
}

void OscilloscopePlot::drawValueAxis(const PlotSettings& settings, const ScopeState& scope) {
    if (!ensureSurface(settings))
        return;
    {
        QPainter surface(&surface_);
        drawValueLabels(surface, settings, scope);
    }
    present(QRegion(5, 30, 68, 330) + QRegion(140, 460, 20, 25 * kScopeTraceCount));
}

void OscilloscopePlot::drawTraces(const PlotSettings& settings, ScopeState& scope) {
    if (!ensureSurface(settings))
        return;
    {
        QPainter surface(&surface_);
        drawTraceSet(surface, settings, scope.traces, scope.firstShownSample,
                     plotRight(surface_.width()) - 32, true);
    }
    present(QRegion(0, 24, surface_.width(), 376));
}

void OscilloscopePlot::redrawPlot(const PlotSettings& settings, const ScopeState& scope) {
    if (!ensureSurface(settings))
        return;
    {
        QPainter surface(&surface_);
        drawGrid(surface, settings);
        std::int32_t firstShown = scope.firstShownSample;
        drawTraceSet(surface, settings, scope.traces, firstShown, plotRight(surface_.width()) - 2, false);
    }
    present(QRegion(0, 24, surface_.width(), 376));
}

bool OscilloscopePlot::ensureSurface(const PlotSettings& settings) {
    const QSize size = view_->size();
    if (size.isEmpty())
        return false;
    if (surface_.size() == size)
        return true;
    // Drawn on before the view's first paint (or right after a resize): start
    // from the static picture that the paint would draw.
    surface_ = QImage(size, QImage::Format_RGB32);
    surface_.fill(Qt::white);
    QPainter surface(&surface_);
    drawStaticPicture(surface, settings);
    return true;
}

void OscilloscopePlot::drawStaticPicture(QPainter& dc, const PlotSettings& settings) const {
    drawFrame(dc, settings);
    drawPlotBorder(dc);
    drawAxes(dc, settings);
    drawGrid(dc, settings);
}

void OscilloscopePlot::present(const QRegion& area) {
    // Inside a paint the picture is copied at its end; a repaint from there
    // would recurse.
    if (painting_ || presenting_)
        return;
    presenting_ = true;
    presented_ = area;
    view_->repaint(area);
    presented_ = QRegion();
    presenting_ = false;
    if (invalidatedWhilePresenting_) {
        invalidatedWhilePresenting_ = false;
        view_->update();
    }
}

bool OscilloscopePlot::invalidates(const QRegion& region) const {
    QRegion rest = region - presented_;
    for (const QObject* child : view_->children()) {
        const auto* control = qobject_cast<const QWidget*>(child);
        if (control && control->isVisible())
            rest -= control->geometry();
    }
    return !rest.isEmpty();
}

void OscilloscopePlot::drawFrame(QPainter& dc, const PlotSettings& settings) const {
    const int w = surface_.width();
    drawHeadingBar(dc, w, headingFont_, QStringLiteral("Осциллограф."), kDarkBlue, kDarkBlue);
    dc.save();
    dc.setFont(labelFont_);
    dc.setPen(colourFromBgr(kBlue));
    for (const Legend& legend : kLegends)
        drawOpaqueTextAt(dc, legend.x, legend.y, QString::fromUtf8(legend.text), kWhite);
    dc.setPen(solidPen(0x000000, 1));
    drawLineTo(dc, 4, 450, w - 4, 450);
    drawFilledRect(dc, 20, 420, 40, 440, settings.axesColour);
    drawFilledRect(dc, 120, 420, 140, 440, settings.backColour);
    drawFilledRect(dc, 220, 420, 240, 440, settings.gridColour);
    dc.restore();
}

void OscilloscopePlot::drawPlotBorder(QPainter& dc) const {
    dc.save();
    dc.setPen(solidPen(0x000000, 2));
    dc.setBrush(Qt::white);
    dc.drawRect(QRect(QPoint(4, 24), QPoint(surface_.width() - 5, 399)));
    dc.restore();
}

void OscilloscopePlot::drawAxes(QPainter& dc, const PlotSettings& settings) const {
    const int w = surface_.width();
    dc.save();
    dc.setPen(solidPen(settings.axesColour, 3));
    dc.drawLine(80, 370, 80, 35);
    dc.drawLine(80, 35, 76, 39);
    dc.drawLine(80, 35, 84, 39);
    dc.drawLine(70, 360, w - 20, 360);
    dc.drawLine(w - 20, 360, w - 24, 356);
    dc.drawLine(w - 20, 360, w - 24, 364);
    for (int x = kPlotLeft; x < w - 25; x += kGridDivision)
        dc.drawLine(x, 356, x, 364);
    for (int y = kPlotBottom; y >= kPlotTop; y -= kGridDivision)
        dc.drawLine(76, y, 84, y);
    dc.restore();
}

void OscilloscopePlot::drawGrid(QPainter& dc, const PlotSettings& settings) const {
    const int w = surface_.width();
    const int right = plotRight(w);
    if (right <= kPlotLeft)
        return;
    dc.save();
    dc.fillRect(QRect(kPlotLeft, kPlotTop, right - kPlotLeft, kPlotBottom - kPlotTop),
                colourFromBgr(settings.backColour));
    dc.setPen(solidPen(settings.gridColour, 1));
    for (int x = kPlotLeft; x <= w - 25; x += kGridDivision)
        drawLineTo(dc, x, kPlotBottom, x, kPlotTop);
    for (int y = kPlotBottom; y >= kPlotTop; y -= kGridDivision)
        drawLineTo(dc, kPlotLeft, y, right, y);
    dc.restore();
}

void OscilloscopePlot::drawValueLabels(QPainter& dc, const PlotSettings& settings,
                                       const ScopeState& scope) const {
    dc.save();
    dc.setFont(view_->font());
    dc.fillRect(QRect(5, 30, 68, 330), Qt::white);
    for (int k = 0; k < kScopeTraceCount; ++k) {
        const auto index = static_cast<std::size_t>(k);
        const std::uint32_t colour = settings.traceColours[index];
        dc.setPen(solidPen(0x000000, 1));
        drawFilledRect(dc, 140, 460 + 25 * k, 160, 480 + 25 * k, colour);
        dc.setPen(colourFromBgr(colour));
        const ScopeTrace& trace = scope.traces[index];
        if (!trace.enabled || !trace.active)
            continue;
        const auto values = valueLabelValues(trace.fullScale, trace.offsetPosition());
        for (int j = 0; j < kValueLabelCount; ++j)
            drawOpaqueTextAt(
                dc, 10, 344 - 30 * j,
                text(formatScaled(values[static_cast<std::size_t>(j)], trace.decimalPlaces()) + trace.units),
                kWhite);
    }
    dc.restore();
}

void OscilloscopePlot::drawTraceSet(QPainter& dc, const PlotSettings& settings, const ScopeTraces& traces,
                                    std::int32_t& firstShownSample, int limit, bool advancing) {
    const float perSample = pixelsPerSample(settings.gridStepSeconds, settings.scanDivisor);
    dc.save();
    dc.setFont(smallFont_);
    for (int k = 0; k < kScopeTraceCount; ++k) {
        const auto index = static_cast<std::size_t>(k);
        const ScopeTrace& trace = traces[index];
        if (!trace.enabled)
            continue;
        buildTracePath(trace.buffer, firstShownSample, trace.offsetPosition(), perSample, limit, path_);
        // Separate lines, as drawn one after another from a current position:
        // one polyline over thousands of overlapping column segments is
        // stroked as a single outline, a hundred times slower.
        buildTraceSegments(path_.points, segments_);
        lines_.resize(static_cast<qsizetype>(segments_.size()));
        for (std::size_t i = 0; i < segments_.size(); ++i)
            lines_[static_cast<qsizetype>(i)] =
                QLine(segments_[i].from.x, segments_[i].from.y, segments_[i].to.x, segments_[i].to.y);
        if (!lines_.isEmpty()) {
            dc.setPen(solidPen(trace.colour, settings.activeChecked[index] ? 3 : 2));
            dc.drawLines(lines_);
        }
        if (advancing && path_.reachedLimit)
            advancePlot(dc, settings, firstShownSample);
        if (trace.active)
            drawTimeLabels(dc, settings, trace, firstShownSample);
    }
    dc.restore();
}

void OscilloscopePlot::drawTimeLabels(QPainter& dc, const PlotSettings& settings, const ScopeTrace& trace,
                                      std::int32_t firstShownSample) const {
    const int w = surface_.width();
    if (w - 25 < kPlotLeft)
        return;
    const std::int64_t base = timeLabelBase(trace.startTime, firstShownSample, settings.scanDivisor);
    const int step = effectiveGridStep(settings.gridStepSeconds);
    dc.setPen(colourFromBgr(trace.colour));
    for (int j = 0, x = kPlotLeft; x <= w - 25; ++j, x += kGridDivision)
        drawOpaqueTextAt(dc, x - 21, j % 2 == 0 ? 364 : 376,
                         text(timeOfDayText(timeLabelAt(base, j, step))), kWhite);
}

void OscilloscopePlot::advancePlot(QPainter& dc, const PlotSettings& settings,
                                   std::int32_t& firstShownSample) const {
    const QRect area(kPlotLeft, kPlotTop, plotRight(surface_.width()) - kPlotLeft, kPlotBottom - kPlotTop);
    const PlotAdvance advance = plotAdvance(settings.gridStepSeconds, settings.scanDivisor, area.width());
    firstShownSample += advance.samples;
    // The plot area's pixels move left within it; the strip uncovered on the
    // right keeps what it showed until the next trace drawing covers it.
    const int shift = advance.divisions * kGridDivision;
    if (shift >= area.width())
        return;
    const QImage moved = surface_.copy(area.adjusted(shift, 0, 0, 0));
    dc.save();
    dc.setCompositionMode(QPainter::CompositionMode_Source);
    dc.drawImage(area.topLeft(), moved);
    dc.restore();
}
