// The oscilloscope's picture on the view: heading, legend, framed plot with
// axes and grid, the value labels of the active trace, the traces and their
// time labels.
//
// Qt paints a widget only inside its paint event, while the acquisition tick
// draws the traces over what is already shown and shifts the plot by itself.
// So everything is drawn into a surface the size of the view; a full paint of
// the view redraws the surface and copies it, and the operations called
// outside a paint event draw into the surface and then have the changed part
// copied to the screen at once (QWidget::repaint with the surface presented
// as it is, without drawing anything anew).
#pragma once

#include "scope/ScopeState.h"
#include "scope/TraceGeometry.h"

#include <QFont>
#include <QImage>
#include <QLine>
#include <QList>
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
};

class OscilloscopePlot {
public:
    // `view` is the widget painted on; its width is the client width w.
    explicit OscilloscopePlot(QWidget& view);

    // The view's paint event while the panel shows, for the event's region.
    // When that region holds nothing but what present() is copying and the
    // view's own controls (a control repainting itself makes Qt paint the
    // view beneath it), the surface is copied as it is: such a paint is no
    // invalidation of the picture and must neither redraw nor advance it.
    // Otherwise frame, border, axes, grid, value labels and traces (with their
    // advance) are drawn into the surface, which is then copied. Qt also
    // paints whatever waits to be painted when present() repaints; such an
    // invalidation is copied then and painted in full by a paint of its own
    // afterwards, so that one invalidation draws the traces once.
    // Returns whether the traces were drawn.
    bool paint(QPainter& dc, const QRegion& region, const PlotSettings& settings, ScopeState& scope);
    // Swatches of the four traces and the value labels of the enabled active
    // trace, then presented.
    void drawValueAxis(const PlotSettings& settings, const ScopeState& scope);
    // Traces and time labels over the surface, ending xr - 32 and advancing
    // the plot (firstShownSample grows, the plot area shifts left); presented.
    void drawTraces(const PlotSettings& settings, ScopeState& scope);
    // Plot background, grid, traces and time labels from firstShownSample,
    // ending at xr - 2 without advance; presented.
    void redrawPlot(const PlotSettings& settings, const ScopeState& scope);

    // For tests and screenshots: what the view shows.
    const QImage& surface() const { return surface_; }

private:
    // Makes the surface the view's size, white with the static parts drawn
    // when it is new; false while the view has no area to draw on.
    bool ensureSurface(const PlotSettings& settings);
    // Frame, plot border, axes and grid.
    void drawStaticPicture(QPainter& dc, const PlotSettings& settings) const;
    void drawFrame(QPainter& dc, const PlotSettings& settings) const;
    void drawPlotBorder(QPainter& dc) const;
    void drawAxes(QPainter& dc, const PlotSettings& settings) const;
    void drawGrid(QPainter& dc, const PlotSettings& settings) const;
    void drawValueLabels(QPainter& dc, const PlotSettings& settings, const ScopeState& scope) const;
    // The enabled traces ending at `limit`; with `advancing`, a trace that
    // reaches it moves the plot on and `firstShownSample` grows.
    void drawTraceSet(QPainter& dc, const PlotSettings& settings, const ScopeTraces& traces,
                      std::int32_t& firstShownSample, int limit, bool advancing);
    void drawTimeLabels(QPainter& dc, const PlotSettings& settings, const ScopeTrace& trace,
                        std::int32_t firstShownSample) const;
    void advancePlot(QPainter& dc, const PlotSettings& settings, std::int32_t& firstShownSample) const;
    // Copies `area` of the surface to the screen now, outside a paint event.
    void present(const QRegion& area);
    // Whether a paint of `region` stands for an invalidation of the picture.
    bool invalidates(const QRegion& region) const;

    QWidget* view_;
    QImage surface_;
    bool presenting_ = false;
    QRegion presented_; // the area present() is copying
    bool invalidatedWhilePresenting_ = false;
    bool painting_ = false;
    QFont headingFont_;
    QFont labelFont_;
    QFont smallFont_;
    // Reused from call to call.
    TracePath path_;
    std::vector<TraceSegment> segments_;
    QList<QLine> lines_;
};
