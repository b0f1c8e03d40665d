/*
 * Draws the oscilloscope picture into an off-screen image and copies it to the view, so that a new
 * sample costs a strip of the plot and not a full redraw. A paint redraws the whole image only
 * when its size no longer fits or when something other than a present or a control uncovered the
 * view. The drawing calls in between change the image directly and push the touched area out
 * through a synchronous repaint, which comes back into the paint and finds the image ready. A
 * snapshot of what the plot last showed decides how far left the next trace drawing must reach.
 * Image export uses the same drawing steps on an image of its own.
 */
#include "scope/OscilloscopePlot.h"

#include "scope/TraceRaster.h"

#include "model/ValueFormat.h"
#include "views/BgrColour.h"
#include "views/PanelDrawing.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Colours are 0x00BBGGRR, so the high byte of the three is blue: 0x7F0000 is a half-bright blue,
// not a red.
constexpr std::uint32_t kDarkBlue = 0x7F0000;
constexpr std::uint32_t kBlue = 0xFF0000;

struct Legend {
    int x;
    int y;
    const char* text;
};
// Positions are view pixels. The four trace captions step by 25 from 460, which keeps them level
// with the swatches that drawValueLabels puts at 460 + 25 * k. The texts go through
// QString::fromUtf8, so their bytes must be UTF-8.
constexpr Legend kLegends[] = {
    {20, 460, "Луч 1"},         {20, 485, "Луч 2"},           {20, 510, "Луч 3"},
    {20, 535, "Луч 4"},         {45, 423, "- Цвет осей"},     {145, 423, "- Цвет фона"},
    {245, 423, "- Цвет сетки"}, {405, 423, "- Время записи"}, {605, 423, "- Частота сканир."},
    {620, 518, "Шаг сетки"},
};

// A pen as the drawing calls know it: width 0 or 1 is one pixel; wider pens
// end and join round.
QPen solidPen(std::uint32_t colour, int width) {
    // A Qt pen of width 0 is cosmetic and stays one pixel under any transform. Raising it to 1
    // lets the line grow with the scale that renderImage sets.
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
    // Without this a line of no length would still plot one pixel.
    if (x1 == x2 && y1 == y2)
        return;
    // Moves the end one pixel back towards the start in either direction: from 4 to 10 the last
    // pixel is 9, from 10 to 4 it is 5. A coordinate that does not change is left alone.
    const int endX = x2 - (x2 > x1) + (x2 < x1);
    const int endY = y2 - (y2 > y1) + (y2 < y1);
    dc.drawLine(x1, y1, endX, endY);
}

// The time-label strip under the plot: cleared whole before the labels, so
// that labels of a former position or trace do not stay.
constexpr int kTimeLabelTop = 365;
constexpr int kTimeLabelRowPitch = 16;
// Inclusive, because drawPlot passes it as the corner point of a QRect.
constexpr int kTimeLabelStripBottom = 397;
// The least room between two labels of the same row.
constexpr int kTimeLabelGap = 6;

// While recording, traces stop 32 pixels short of the right edge. The same 32 is taken off in
// drawTraces when the first shown sample is advanced, so the two must change together.
int traceLimit(int w, const ScopeState& scope) { return plotRight(w) - (scope.recording ? 32 : 2); }

QRect plotRegion(int w) { return QRect(0, 24, w, 376); }

} // namespace

// Only the address of the view is kept, so the view must outlive the plot.
OscilloscopePlot::OscilloscopePlot(QWidget& view)
    : view_(&view), headingFont_(makePanelFont(14, 400)), labelFont_(makePanelFont(14, 400)) {}

// Returns true only when the picture was drawn anew; a plain copy of the surface, or a view
// without area, gives false.
bool OscilloscopePlot::paint(QPainter& dc, const QRegion& region, const PlotSettings& settings,
                             const ScopeState& scope) {
    if (view_->size().isEmpty())
        return false;
    const bool current = surface_.size() == view_->size();
    // During a present the surface already holds the new picture, so copying is enough even if the
    // region is larger than what was asked for; that case is noted below and made up for by
    // present.
    if (current && (presenting_ || !invalidates(region))) {
        dc.drawImage(0, 0, surface_);
        // Whatever else waits to be painted gets a paint of its own.
        if (presenting_ && invalidates(region))
            invalidatedWhilePresenting_ = true;
        return false;
    }
    if (!current)
        surface_ = QImage(view_->size(), QImage::Format_RGB32);
    // Keeps present from calling repaint while the view is already being painted.
    painting_ = true;
    {
        // The inner block ends this painter before surface_ is used as the source of drawImage.
        QPainter surface(&surface_);
        drawPicture(surface, surface_.width(), settings, scope);
    }
    // Brings the snapshot into step with the pixels, so that the next drawTraces may redraw only a
    // part.
    drawn_ = describe(surface_.width(), settings, scope);
    painting_ = false;
    dc.drawImage(0, 0, surface_);
    return true;
}

// The snapshot in drawn_ stays as it is, since no pixel of the plot area changes here. The
// presented region is the label strip plus the column of trace swatches, the two places
// drawValueLabels touches.
void OscilloscopePlot::drawValueAxis(const PlotSettings& settings, const ScopeState& scope) {
    if (!ensureSurface(settings))
        return;
    {
        QPainter surface(&surface_);
        drawValueLabels(surface, settings, scope);
    }
    present(QRegion(5, 30, 68, 330) + QRegion(140, 460, 20, 25 * kScopeTraceCount));
}

// Takes the scope non-const because recording moves firstShownSample along. That has to happen
// before describe: a moved first sample then differs from the snapshot and forces a whole redraw,
// as every column has shifted.
void OscilloscopePlot::drawTraces(const PlotSettings& settings, ScopeState& scope) {
    if (!ensureSurface(settings))
        return;
    const int w = surface_.width();
    if (scope.recording) {
        std::array<std::int32_t, kScopeTraceCount> counts{};
        for (int k = 0; k < kScopeTraceCount; ++k) {
            const ScopeTrace& trace = scope.traces[static_cast<std::size_t>(k)];
            // A disabled trace counts as empty, so its samples do not take part in the advance.
            counts[static_cast<std::size_t>(k)] = trace.enabled ? trace.buffer.size() : 0;
        }
        const int right = plotRight(w);
        scope.firstShownSample = advancedFirstSample(
            scope.firstShownSample, counts, pixelsPerSample(settings.gridStepSeconds, settings.scanDivisor), right - 32,
            plotAdvance(settings.gridStepSeconds, settings.scanDivisor, right - kPlotLeft));
    }
    const DrawnPlot now = describe(w, settings, scope);
    const int from = firstChangedColumn(drawn_, now);
    {
        QPainter surface(&surface_);
        drawPlot(surface, w, settings, scope, from);
    }
    drawn_ = now;
    // A negative column means the whole plot with its time labels. A column at the right edge
    // means nothing visible changed, and the repaint is skipped.
    if (from < 0)
        present(plotRegion(w));
    else if (from < plotRight(w))
        present(QRegion(from, kPlotTop - 2, plotRight(w) - from + 1, kPlotBottom - kPlotTop + 5));
}

// Draws the whole plot without consulting the snapshot, and does not advance firstShownSample.
void OscilloscopePlot::redrawPlot(const PlotSettings& settings, const ScopeState& scope) {
    if (!ensureSurface(settings))
        return;
    {
        QPainter surface(&surface_);
        drawPlot(surface, surface_.width(), settings, scope);
    }
    drawn_ = describe(surface_.width(), settings, scope);
    present(plotRegion(surface_.width()));
}

// Records sizes and generations of the buffers instead of their samples, which keeps the
// comparison on each tick cheap. Anything new that alters the look of the plot must be recorded
// here too, or a partial redraw will leave old pixels standing.
OscilloscopePlot::DrawnPlot OscilloscopePlot::describe(int w, const PlotSettings& settings, const ScopeState& scope) {
    DrawnPlot drawn;
    drawn.valid = true;
    drawn.width = w;
    drawn.settings = settings;
    drawn.firstShownSample = scope.firstShownSample;
    drawn.recording = scope.recording;
    for (std::size_t k = 0; k < drawn.traces.size(); ++k) {
        const ScopeTrace& trace = scope.traces[k];
        drawn.traces[k] = {trace.enabled,   trace.active,        trace.offsetPosition(),   trace.colour,
                           trace.startTime, trace.buffer.size(), trace.buffer.generation()};
    }
    return drawn;
}

// Gives -1 for a whole redraw, plotRight when nothing visible changed, and otherwise the leftmost
// column to redraw. Only appended samples allow a partial redraw; any other difference leads to
// -1.
int OscilloscopePlot::firstChangedColumn(const DrawnPlot& before, const DrawnPlot& now) {
    if (!before.valid || before.width != now.width || !(before.settings == now.settings) ||
        before.firstShownSample != now.firstShownSample || before.recording != now.recording)
        return -1;
    const float p = pixelsPerSample(now.settings.gridStepSeconds, now.settings.scanDivisor);
    const int right = plotRight(now.width);
    int from = right;
    for (std::size_t k = 0; k < now.traces.size(); ++k) {
        DrawnTrace was = before.traces[k];
        const DrawnTrace& is = now.traces[k];
        if (is.count < was.count)
            return -1;
        const bool grew = is.count > was.count;
        // Levels the counts so that the comparison below covers everything except growth, which is
        // handled separately.
        was.count = is.count;
        if (!(was == is))
            return -1;
        if (!is.enabled || !grew)
            continue;
        // The former newest sample's column gains samples, and the pen
        // reaches a pixel to its left.
        const std::int64_t newest = std::int64_t{before.traces[k].count} - 1 - now.firstShownSample;
        // With 151 former samples, the first shown at 100 and p = 0.5, newest is 50 and x lies 25
        // pixels right of the origin, so redrawing starts at origin + 23. A negative newest means
        // that no former sample was in view, and the origin itself is used.
        const float x = newest < 0 ? static_cast<float>(kTraceOriginX)
                                   : static_cast<float>(kTraceOriginX) + static_cast<float>(newest) * p;
        // Compared as a float first, because converting a float beyond the range of int is
        // undefined.
        const int column = x >= static_cast<float>(right) ? right : static_cast<int>(x);
        from = std::min(from, std::max(kPlotLeft, column - 2));
    }
    return from;
}

// Works at the view's size in view coordinates and leaves surface_ and drawn_ untouched. An empty
// view or a scale below 1 gives a null image.
QImage OscilloscopePlot::renderImage(const PlotSettings& settings, const ScopeState& scope, int scale) const {
    const QSize size = view_->size();
    if (size.isEmpty() || scale < 1)
        return {};
    QImage image(size * scale, QImage::Format_RGB32);
    QPainter dc(&image);
    dc.setRenderHint(QPainter::TextAntialiasing);
    dc.scale(scale, scale);
    drawPicture(dc, size.width(), settings, scope);
    return image;
}

// Returns false only for a view without area; callers then draw nothing.
bool OscilloscopePlot::ensureSurface(const PlotSettings& settings) {
    const QSize size = view_->size();
    if (size.isEmpty())
        return false;
    if (surface_.size() == size)
        return true;
    // Drawn on before the view's first paint (or right after a resize): start
    // from the static picture that the paint would draw.
    drawn_ = DrawnPlot{};
    // A new QImage has undefined pixels, hence the fill before the static picture is drawn.
    surface_ = QImage(size, QImage::Format_RGB32);
    surface_.fill(Qt::white);
    QPainter surface(&surface_);
    drawStaticPicture(surface, size.width(), settings);
    return true;
}

void OscilloscopePlot::drawPicture(QPainter& dc, int w, const PlotSettings& settings, const ScopeState& scope) const {
    dc.fillRect(QRect(0, 0, w, view_->height()), Qt::white);
    drawStaticPicture(dc, w, settings);
    drawValueLabels(dc, settings, scope);
    drawPlot(dc, w, settings, scope);
}

// The order matters: the border is a rectangle filled with white and would wipe out axes and grid
// drawn before it.
void OscilloscopePlot::drawStaticPicture(QPainter& dc, int w, const PlotSettings& settings) const {
    drawFrame(dc, w, settings);
    drawPlotBorder(dc, w);
    drawAxes(dc, w, settings);
    drawGrid(dc, w, settings);
}

// Shows an area of the finished surface at once. QWidget::repaint paints synchronously, so
// presented_ and presenting_ must be set before the call and cleared only after it.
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
    // The paint during the present merely copied the surface although more of the view was
    // waiting. The update queues another paint, which finds no present under way and redraws the
    // picture.
    if (invalidatedWhilePresenting_) {
        invalidatedWhilePresenting_ = false;
        view_->update();
    }
}

// Takes from the region what is being presented and what visible child controls cover; whatever is
// left was uncovered for another reason. Child geometry is in the view's coordinates, as the
// region is, so both can be subtracted directly.
bool OscilloscopePlot::invalidates(const QRegion& region) const {
    QRegion rest = region - presented_;
    for (const QObject* child : view_->children()) {
        const auto* control = qobject_cast<const QWidget*>(child);
        if (control && control->isVisible())
            rest -= control->geometry();
    }
    return !rest.isEmpty();
}

void OscilloscopePlot::drawFrame(QPainter& dc, int w, const PlotSettings& settings) const {
    drawHeadingBar(dc, w, headingFont_, QStringLiteral("Осциллограф."), kDarkBlue, kDarkBlue);
    dc.save();
    dc.setFont(labelFont_);
    dc.setPen(colourFromBgr(kBlue));
    for (const Legend& legend : kLegends)
        drawOpaqueTextAt(dc, legend.x, legend.y, QString::fromUtf8(legend.text), kPanelWhite);
    dc.setPen(solidPen(0x000000, 1));
    drawLineTo(dc, 4, 450, w - 4, 450);
    drawFilledRect(dc, 20, 420, 40, 440, settings.axesColour);
    drawFilledRect(dc, 120, 420, 140, 440, settings.backColour);
    drawFilledRect(dc, 220, 420, 240, 440, settings.gridColour);
    dc.restore();
}

void OscilloscopePlot::drawPlotBorder(QPainter& dc, int w) const {
    dc.save();
    dc.setPen(solidPen(0x000000, 2));
    dc.setBrush(Qt::white);
    dc.drawRect(QRect(QPoint(4, 24), QPoint(w - 5, 399)));
    dc.restore();
}

void OscilloscopePlot::drawAxes(QPainter& dc, int w, const PlotSettings& settings) const {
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

void OscilloscopePlot::drawGrid(QPainter& dc, int w, const PlotSettings& settings) const {
    const int right = plotRight(w);
    if (right <= kPlotLeft)
        return;
    dc.save();
    // The background goes first, since it would cover the grid lines. This also erases the former
    // traces.
    dc.fillRect(QRect(kPlotLeft, kPlotTop, right - kPlotLeft, kPlotBottom - kPlotTop),
                colourFromBgr(settings.backColour));
    dc.setPen(solidPen(settings.gridColour, 1));
    for (int x = kPlotLeft; x <= w - 25; x += kGridDivision)
        drawLineTo(dc, x, kPlotBottom, x, kPlotTop);
    for (int y = kPlotBottom; y >= kPlotTop; y -= kGridDivision)
        drawLineTo(dc, kPlotLeft, y, right, y);
    dc.restore();
}

// Refreshes the swatches of all traces, but writes values only for a trace that is enabled, active
// and of known scale. The strip is cleared beforehand, so it stays blank if there is none.
void OscilloscopePlot::drawValueLabels(QPainter& dc, const PlotSettings& settings, const ScopeState& scope) const {
    const QRect strip(5, 30, 68, 330);
    dc.save();
    dc.setFont(labelFont_);
    dc.fillRect(strip, Qt::white);
    const int height = QFontMetrics(labelFont_).height();
    for (int k = 0; k < kScopeTraceCount; ++k) {
        const auto index = static_cast<std::size_t>(k);
        const std::uint32_t colour = settings.traceColours[index];
        // A former round may have left the clip on the label strip, and the swatches lie outside
        // it.
        dc.setClipping(false);
        dc.setPen(solidPen(0x000000, 1));
        drawFilledRect(dc, 140, 460 + 25 * k, 160, 480 + 25 * k, colour);
        dc.setPen(colourFromBgr(colour));
        const ScopeTrace& trace = scope.traces[index];
        // No value labels for a scale the relay has not given.
        if (!trace.enabled || !trace.active || !trace.scaleKnown)
            continue;
        // Each label centred on its grid line, kept inside the strip.
        dc.setClipRect(strip);
        const auto values = valueLabelValues(trace.fullScale, trace.offsetPosition());
        for (int j = 0; j < kValueLabelCount; ++j)
            drawOpaqueTextAt(
                dc, 10, kPlotBottom - kGridDivision * j - height / 2,
                qtText(formatScaled(values[static_cast<std::size_t>(j)], trace.decimalPlaces()) + trace.units),
                kPanelWhite);
    }
    dc.restore();
}

// A negative fromX redraws everything including the time labels; otherwise only the columns from
// fromX rightwards are renewed.
void OscilloscopePlot::drawPlot(QPainter& dc, int w, const PlotSettings& settings, const ScopeState& scope,
                                int fromX) const {
    const int right = plotRight(w);
    dc.save();
    if (fromX >= 0)
        dc.setClipRect(QRect(fromX, kPlotTop - 2, std::max(0, w - fromX), kPlotBottom - kPlotTop + 5));
    drawGrid(dc, w, settings);
    // The rows just outside the plot area that a trace's pen reaches.
    if (right > kPlotLeft) {
        dc.fillRect(QRect(kPlotLeft, kPlotTop - 2, right - kPlotLeft + 1, 2), Qt::white);
        dc.fillRect(QRect(kPlotLeft, kPlotBottom + 1, right - kPlotLeft + 1, 2), Qt::white);
    }
    // Also lifts the clip. The traces would not obey it anyway, as they bypass the painter, so
    // fromX is handed on to drawTraceSet as their left bound.
    dc.restore();
    const bool whole = fromX < 0;
    if (whole) {
        // The strip of the time labels, and the end of the vertical axis that
        // runs into it.
        dc.fillRect(QRect(QPoint(6, kTimeLabelTop), QPoint(w - 7, kTimeLabelStripBottom)), Qt::white);
        dc.save();
        dc.setPen(solidPen(settings.axesColour, 3));
        dc.drawLine(80, 370, 80, kTimeLabelTop - 1);
        dc.restore();
    }
    drawTraceSet(dc, w, settings, scope, whole ? kPlotLeft : fromX, whole);
}

void OscilloscopePlot::drawTraceSet(QPainter& dc, int w, const PlotSettings& settings, const ScopeState& scope,
                                    int fromX, bool labels) const {
    const float perSample = pixelsPerSample(settings.gridStepSeconds, settings.scanDivisor);
    const int limit = traceLimit(w, scope);
    // The lines go straight into the pixels of the painter's image.
    auto* image = dynamic_cast<QImage*>(dc.device());
    // Writing pixels directly skips the painter's transform, so its scale is read back here: 1 for
    // the surface, 3 for renderImage with scale 3.
    const int scale = std::max(1, static_cast<int>(std::lround(dc.worldTransform().m11())));
    for (int k = 0; k < kScopeTraceCount; ++k) {
        const auto index = static_cast<std::size_t>(k);
        const ScopeTrace& trace = scope.traces[index];
        if (!trace.enabled)
            continue;
        buildTracePath(trace.buffer, scope.firstShownSample, trace.offsetPosition(), perSample, limit, path_);
        buildTraceSegments(path_.points, segments_);
        // Direct writing needs four bytes per pixel. On another kind of paint device the lines are
        // left out, while the time labels are still drawn.
        if (image && image->depth() == 32 && !segments_.empty()) {
            // The row step is counted in pixels, not bytes, hence the division by 4.
            const PixelCanvas canvas{reinterpret_cast<std::uint32_t*>(image->bits()),
                                     static_cast<int>(image->bytesPerLine() / 4), image->width(), image->height()};
            TraceRaster raster(canvas, {std::max(kPlotLeft, fromX), kPlotTop - 2, plotRight(w) + 1, kPlotBottom + 3},
                               settings.activeChecked[index] ? 3 : 2, colourFromBgr(trace.colour).rgb(), scale);
            raster.drawSegments(segments_);
        }
        // A partial redraw can leave the labels alone: a change of start time, first sample,
        // colour or settings makes firstChangedColumn ask for the whole plot.
        if (trace.active && labels) {
            dc.save();
            drawTimeLabels(dc, w, settings, trace, scope.firstShownSample);
            dc.restore();
        }
    }
}

void OscilloscopePlot::drawTimeLabels(QPainter& dc, int w, const PlotSettings& settings, const ScopeTrace& trace,
                                      std::int32_t firstShownSample) const {
    if (w - 25 < kPlotLeft)
        return;
    const std::int64_t base = timeLabelBase(trace.startTime, firstShownSample, settings.scanDivisor);
    const int step = effectiveGridStep(settings.gridStepSeconds);
    dc.setFont(labelFont_);
    const QFontMetrics metrics(labelFont_);
    const int width = metrics.horizontalAdvance(QStringLiteral("00:00:00"));
    // Labels alternate between two rows; a row's neighbours are two labelled
    // grid lines apart, and every `stride`-th line is labelled so that they
    // keep a gap whatever the face's width.
    int stride = 1;
    // If divisions were 20 pixels and a label 60 wide, 66 pixels would be needed: stride 1 gives
    // 40, stride 2 gives 80, so every second line would be labelled.
    while (2 * kGridDivision * stride < width + kTimeLabelGap)
        ++stride;
    dc.setPen(colourFromBgr(trace.colour));
    // j counts grid lines, not labels, because timeLabelAt is given the line's index; j and x must
    // therefore advance by the same stride.
    for (int j = 0, x = kPlotLeft; x <= w - 25; j += stride, x += stride * kGridDivision) {
        const int left = x - width / 2;
        if (left + width > w - 7)
            break;
        // Dividing by the stride gives the label's own number: with stride 2, j = 0, 2, 4 falls
        // into rows 0, 1, 0, where j % 2 would put them all into row 0.
        const int row = (j / stride) % 2;
        drawOpaqueTextAt(dc, left, kTimeLabelTop + row * kTimeLabelRowPitch,
                         qtText(timeOfDayText(timeLabelAt(base, j, step))), kPanelWhite);
    }
}
