#include "scope/OscilloscopePlot.h"

#include <QPainter>
#include <QWidget>

// Skeleton so that the panel links while the drawing is being written.
OscilloscopePlot::OscilloscopePlot(QWidget& view) : view_(&view) {}

void OscilloscopePlot::paint(QPainter&, const PlotSettings&, ScopeState&) {}
void OscilloscopePlot::drawValueAxis(const PlotSettings&, const ScopeState&) {}
void OscilloscopePlot::drawTraces(const PlotSettings&, ScopeState&) {}
void OscilloscopePlot::redrawPlot(const PlotSettings&, const ScopeState&) {}
