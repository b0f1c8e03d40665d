// The oscilloscope's picture on the view: heading, legend, framed plot with
// axes and grid, the value labels of the active trace, the traces and their
// time labels.
//
// The picture is a function of the state it is drawn from: the plot area and
// the time labels are always drawn whole from firstShownSample, so a paint of
// the view (an expose, a colour change) shows the same position, and only the
// acquisition tick of a recording moves the plot on. Everything is drawn into
// a surface the size of the view; a paint that invalidates the picture draws
// it anew and copies it, a paint of what was just presented or of a control's
// area copies it as it is, and the operations called outside a paint event
// draw into the surface and have the changed part copied to the screen at once
// (QWidget::repaint with the surface presented as it is).
#pragma once

#include "scope/ScopeState.h"
#include "scope/TraceGeometry.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;
class QRegion;
class QWidget;

// What the drawing takes from the panel's controls. Colours are 0x00BBGGRR.
struct PlotSettings {
    std::uint32_t axesColour = 0x000000;
    std::uint32_t backColour = 0xFFFFE6;
    std::uint32_t gridColour = 0x007F00;
    std::array<std::uint32_t, kScopeTraceCount> traceColours{}; // the swatches' colours
    std::array<bool, kScopeTraceCount> activeChecked{};         // the active buttons' check marks
    int gridStepSeconds = 1;                                    // item value of the grid-step row (1..3600)
    unsigned scanDivisor = 1;                                   // item value of the scan-rate row (1..50)
    bool operator==(const PlotSettings&) const = default;
};

class OscilloscopePlot {
public:
    // `view` is the widget painted on; its width is the client width w.
    explicit OscilloscopePlot(QWidget& view);

    // The view's paint event while the panel shows, for the event's region.
    // When that region holds nothing but what present() is copying and the
    // view's own controls (a control repainting itself makes Qt paint the
    // view beneath it), the surface is copied as it is. Otherwise the whole
    // picture is drawn into the surface and copied. Never moves the plot.
    // Returns whether the traces were drawn.
    bool paint(QPainter& dc, const QRegion& region, const PlotSettings& settings, const ScopeState& scope);
    // Swatches of the four traces and the value labels of the enabled active
    // trace, then presented.
    void drawValueAxis(const PlotSettings& settings, const ScopeState& scope);
    // The acquisition tick's drawing: while the device records, the plot
    // first moves on (firstShownSample grows by whole advances) until the
    // newest samples lie left of xr - 32; then the plot is redrawn. Presented.
    void drawTraces(const PlotSettings& settings, ScopeState& scope);
    // Plot background, grid, traces and time labels from firstShownSample;
    // presented. The traces end at xr - 32 while recording (room for the
    // next samples), at xr - 2 otherwise.
    void redrawPlot(const PlotSettings& settings, const ScopeState& scope);

    // The whole picture drawn afresh at `scale` times the view's size (2 for
    // print), as the view shows it; null while the view has no area.
    QImage renderImage(const PlotSettings& settings, const ScopeState& scope, int scale) const;

    // For tests and screenshots: what the view shows.
    const QImage& surface() const { return surface_; }

private:
    // Makes the surface the view's size, white with the static parts drawn
    // when it is new; false while the view has no area to draw on.
    bool ensureSurface(const PlotSettings& settings);
    // What the plot area on the surface was drawn from. A tick that finds
    // only more samples draws just the columns right of the former newest
    // sample; anything else draws the plot area whole.
    struct DrawnTrace {
        bool enabled = false;
        bool active = false;
        std::int16_t offset = 0;
        std::uint32_t colour = 0;
        std::int64_t startTime = 0;
        std::int32_t count = 0;
        std::uint64_t generation = 0;
        bool operator==(const DrawnTrace&) const = default;
    };
    struct DrawnPlot {
        bool valid = false;
        int width = 0;
        PlotSettings settings;
        std::int32_t firstShownSample = 0;
        bool recording = false;
        std::array<DrawnTrace, kScopeTraceCount> traces{};
    };
    static DrawnPlot describe(int w, const PlotSettings& settings, const ScopeState& scope);
    // The leftmost pixel column that the samples added since `before` can
    // change, or -1 when the picture cannot be brought up to date that way.
    static int firstChangedColumn(const DrawnPlot& before, const DrawnPlot& now);

    // The whole picture on a white surface `w` wide.
    void drawPicture(QPainter& dc, int w, const PlotSettings& settings, const ScopeState& scope) const;
    // Frame, plot border, axes and grid.
    void drawStaticPicture(QPainter& dc, int w, const PlotSettings& settings) const;
    void drawFrame(QPainter& dc, int w, const PlotSettings& settings) const;
    void drawPlotBorder(QPainter& dc, int w) const;
    void drawAxes(QPainter& dc, int w, const PlotSettings& settings) const;
    void drawGrid(QPainter& dc, int w, const PlotSettings& settings) const;
    void drawValueLabels(QPainter& dc, const PlotSettings& settings, const ScopeState& scope) const;
    // Plot area, traces and the time-label strip, from the state alone.
    // From `fromX` on only, when given (the rest is as it was drawn).
    void drawPlot(QPainter& dc, int w, const PlotSettings& settings, const ScopeState& scope, int fromX = -1) const;
    void drawTraceSet(QPainter& dc, int w, const PlotSettings& settings, const ScopeState& scope, int fromX,
                      bool labels) const;
    void drawTimeLabels(QPainter& dc, int w, const PlotSettings& settings, const ScopeTrace& trace,
                        std::int32_t firstShownSample) const;
    // Copies `area` of the surface to the screen now, outside a paint event.
    void present(const QRegion& area);
    // Whether a paint of `region` stands for an invalidation of the picture.
    bool invalidates(const QRegion& region) const;

    QWidget* view_;
    QImage surface_;
    bool presenting_ = false;
    QRegion presented_; // the area present() is copying
    DrawnPlot drawn_;
    bool invalidatedWhilePresenting_ = false;
    bool painting_ = false;
    QFont headingFont_;
    QFont labelFont_; // legend, value and time labels
    // Reused from call to call.
    mutable TracePath path_;
    mutable std::vector<TraceSegment> segments_;
};
