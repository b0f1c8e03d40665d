// The oscilloscope's drawing of four traces of 864,000 samples each (24 hours
// at 10 Hz) with a grid step of one hour, where a pixel column holds 1,200
// samples, each against baselines measured in the same run:
//   plain fill of the plot area          the least a redraw of the plot costs
//   redraw without traces                fill, grid and the copy to the screen
//   redraw and tick with the four traces the plot's own drawing, whose paths
//                                        come a column at a time from the
//                                        buffers' envelopes; a tick that adds
//                                        samples draws the columns they change,
//                                        one that advances the whole plot
//   the same, sample by sample           the former drawing: every sample
//                                        shown walked for each path
//   one trace, one segment per sample    against the same trace with the
//                                        samples of a pixel column joined
// A summary at the end gives the ratios.
#include "scope/OscilloscopePlot.h"
#include "scope/TraceGeometry.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "../scope/CollectingReporter.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kSamples = 864000;
constexpr std::uint32_t kColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};

class PlotView : public QWidget {
public:
    PlotView() : plot(*this) {
        resize(725, 600);
        settings.gridStepSeconds = 3600;
        settings.scanDivisor = 1;
    }
    OscilloscopePlot plot;
    PlotSettings settings;
    ScopeState scope;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter dc(this);
        plot.paint(dc, event->region(), settings, scope);
    }
};

std::int16_t sampleAt(int i, int k) { return static_cast<std::int16_t>(((i + 997 * k) * 37) % 20001 - 10000); }

PlotView& view(bool withTraces) {
    static PlotView* views[2] = {};
    PlotView*& made = views[withTraces ? 1 : 0];
    if (!made) {
        made = new PlotView;
        for (int k = 0; withTraces && k < kScopeTraceCount; ++k) {
            ScopeTrace& trace = made->scope.traces[static_cast<std::size_t>(k)];
            trace.enabled = true;
            trace.active = k == 0;
            trace.colour = kColours[k];
            for (int i = 0; i < kSamples; ++i)
                trace.push(sampleAt(i, k));
        }
        made->show();
        made->repaint();
    }
    return *made;
}

void BM_PlotAreaFill(benchmark::State& state) {
    QImage surface(725, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter dc(&surface);
        dc.fillRect(QRect(90, 50, 600, 300), QColor(0xE6, 0xFF, 0xFF));
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_PlotAreaFill)->Unit(benchmark::kMicrosecond);

void BM_RedrawWithoutTraces(benchmark::State& state) {
    PlotView& plain = view(false);
    for (auto _ : state)
        plain.plot.redrawPlot(plain.settings, plain.scope);
}
BENCHMARK(BM_RedrawWithoutTraces)->Unit(benchmark::kMicrosecond);

void BM_RedrawFourTracesOfADay(benchmark::State& state) {
    PlotView& full = view(true);
    for (auto _ : state)
        full.plot.redrawPlot(full.settings, full.scope);
}
BENCHMARK(BM_RedrawFourTracesOfADay)->Unit(benchmark::kMillisecond);

// A tick of a recording that adds a sample to each trace: the plot draws the
// columns right of the former newest samples.
void BM_TickFourTracesOfADay(benchmark::State& state) {
    PlotView& full = view(true);
    full.scope.recording = true;
    full.plot.drawTraces(full.settings, full.scope);
    int i = kSamples;
    for (auto _ : state) {
        for (ScopeTrace& trace : full.scope.traces)
            trace.push(sampleAt(i, 0));
        ++i;
        full.plot.drawTraces(full.settings, full.scope);
    }
    full.scope.recording = false;
    full.scope.firstShownSample = 0;
}
BENCHMARK(BM_TickFourTracesOfADay)->Unit(benchmark::kMillisecond);

// A tick that moves the plot on to the newest samples and draws it whole.
void BM_TickWithAdvanceFourTracesOfADay(benchmark::State& state) {
    PlotView& full = view(true);
    for (auto _ : state) {
        state.PauseTiming();
        full.scope.recording = true;
        full.scope.firstShownSample = 0;
        full.plot.redrawPlot(full.settings, full.scope);
        state.ResumeTiming();
        full.plot.drawTraces(full.settings, full.scope);
    }
    full.scope.recording = false;
    full.scope.firstShownSample = 0;
}
BENCHMARK(BM_TickWithAdvanceFourTracesOfADay)->Unit(benchmark::kMillisecond);

// The former drawing of the four traces: each path fed sample by sample, to
// `limit`, drawn onto a surface and copied as the screen copy would.
void drawSampleBySample(PlotView& full, QImage& surface, QImage& screen, int limit, bool grid) {
    static TracePath path;
    static std::vector<TraceSegment> segments;
    static QList<QLine> lines;
    QPainter dc(&surface);
    if (grid)
        dc.fillRect(QRect(90, 50, 600, 300), QColor(0xE6, 0xFF, 0xFF));
    const float p = pixelsPerSample(full.settings.gridStepSeconds, full.settings.scanDivisor);
    for (const ScopeTrace& trace : full.scope.traces) {
        buildTracePathSamplewise(trace.buffer, 0, 0, p, limit, path);
        buildTraceSegments(path.points, segments);
        lines.clear();
        for (const TraceSegment& segment : segments)
            lines.append(QLine(segment.from.x, segment.from.y, segment.to.x, segment.to.y));
        QPen pen(QColor(0, 0, 255), 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        dc.setPen(pen);
        dc.drawLines(lines);
    }
    QPainter copy(&screen);
    copy.drawImage(QRect(0, 24, 725, 376), surface, QRect(0, 24, 725, 376));
}

void BM_RedrawFourTracesOfADaySampleBySample(benchmark::State& state) {
    PlotView& full = view(true);
    QImage surface(725, 600, QImage::Format_RGB32);
    QImage screen(725, 600, QImage::Format_RGB32);
    for (auto _ : state)
        drawSampleBySample(full, surface, screen, 688, true);
}
BENCHMARK(BM_RedrawFourTracesOfADaySampleBySample)->Unit(benchmark::kMillisecond);

void BM_TickFourTracesOfADaySampleBySample(benchmark::State& state) {
    PlotView& full = view(true);
    QImage surface(725, 600, QImage::Format_RGB32);
    QImage screen(725, 600, QImage::Format_RGB32);
    for (auto _ : state)
        drawSampleBySample(full, surface, screen, 658, false);
}
BENCHMARK(BM_TickFourTracesOfADaySampleBySample)->Unit(benchmark::kMillisecond);

QPen tracePen() {
    QPen pen(Qt::red, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QList<QLine> segmentsOf(const std::vector<TracePoint>& points) {
    QList<QLine> segments;
    for (std::size_t i = 1; i < points.size(); ++i)
        segments.append(QLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y));
    return segments;
}

// One trace as one line segment per sample up to the redraw's end.
void BM_OneTraceOneSegmentPerSample(benchmark::State& state) {
    const ScopeTrace& trace = view(true).scope.traces[0];
    const float p = pixelsPerSample(3600, 1);
    std::vector<TracePoint> points{{kTraceOriginX, traceY(trace.buffer.at(0), 0)}};
    for (int t = 0; t < trace.buffer.size(); ++t) {
        const float x = 92.0f + static_cast<float>(t) * p;
        if (x >= 688.0f)
            break;
        points.push_back({static_cast<int>(x), traceY(trace.buffer.at(t), 0)});
    }
    const QList<QLine> segments = segmentsOf(points);
    state.counters["segments"] = static_cast<double>(segments.size());
    QImage surface(725, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter dc(&surface);
        dc.setPen(tracePen());
        dc.drawLines(segments);
    }
}
BENCHMARK(BM_OneTraceOneSegmentPerSample)->Unit(benchmark::kMillisecond);

// The same trace through the plot's path, the samples of a column joined.
void BM_OneTraceJoinedColumns(benchmark::State& state) {
    const ScopeTrace& trace = view(true).scope.traces[0];
    TracePath path;
    std::vector<TraceSegment> segments;
    QList<QLine> lines;
    QImage surface(725, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        buildTracePath(trace.buffer, 0, 0, pixelsPerSample(3600, 1), 688, path);
        buildTraceSegments(path.points, segments);
        lines.clear();
        for (const TraceSegment& segment : segments)
            lines.append(QLine(segment.from.x, segment.from.y, segment.to.x, segment.to.y));
        QPainter dc(&surface);
        dc.setPen(tracePen());
        dc.drawLines(lines);
    }
    state.counters["segments"] = static_cast<double>(segments.size());
}
BENCHMARK(BM_OneTraceJoinedColumns)->Unit(benchmark::kMillisecond);

// The path alone, without drawing.
void BM_OneTracePathOnly(benchmark::State& state) {
    const ScopeTrace& trace = view(true).scope.traces[0];
    TracePath path;
    for (auto _ : state) {
        buildTracePath(trace.buffer, 0, 0, pixelsPerSample(3600, 1), 688, path);
        benchmark::DoNotOptimize(path.points.data());
    }
}
BENCHMARK(BM_OneTracePathOnly)->Unit(benchmark::kMillisecond);

void BM_OneTracePathOnlySampleBySample(benchmark::State& state) {
    const ScopeTrace& trace = view(true).scope.traces[0];
    TracePath path;
    for (auto _ : state) {
        buildTracePathSamplewise(trace.buffer, 0, 0, pixelsPerSample(3600, 1), 688, path);
        benchmark::DoNotOptimize(path.points.data());
    }
}
BENCHMARK(BM_OneTracePathOnlySampleBySample)->Unit(benchmark::kMillisecond);

void printSummary(const CollectingReporter& r) {
    const auto ms = [&](const char* name) {
        const auto found = r.realTime.find(name);
        return found == r.realTime.end() ? 0.0 : found->second;
    };
    const double redraw = ms("BM_RedrawFourTracesOfADay"), redrawBefore = ms("BM_RedrawFourTracesOfADaySampleBySample");
    const double tick = ms("BM_TickFourTracesOfADay"), tickBefore = ms("BM_TickFourTracesOfADaySampleBySample");
    std::printf("\nSummary (four traces of 864,000 samples, grid step 1 hour)\n");
    std::printf("  redraw: %.2f ms, sample by sample %.2f ms: %.1fx faster\n", redraw, redrawBefore,
                redraw > 0 ? redrawBefore / redraw : 0.0);
    const double advance = ms("BM_TickWithAdvanceFourTracesOfADay");
    std::printf("  tick:   %.2f ms, sample by sample %.2f ms: %.1fx faster\n", tick, tickBefore,
                tick > 0 ? tickBefore / tick : 0.0);
    std::printf("  tick that advances (whole plot): %.2f ms: %.1fx faster\n", advance,
                advance > 0 ? tickBefore / advance : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
