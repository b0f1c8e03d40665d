// The oscilloscope picture on a real widget: the static parts, the traces at
// their heights and right ends, the advance on a tick, value and time labels,
// and the copy to the screen that must not draw anew.
#include "scope/OscilloscopePlot.h"

#include "scope/TraceGeometry.h"
#include "scope/TraceRaster.h"
#include "views/BgrColour.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <ctime>
#include <random>

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlueTrace = 0xFF0000;

// The view the plot paints on, as the panel's paint would call it.
class PlotView : public QWidget {
public:
    PlotView() : plot(*this) { resize(725, 600); }

    OscilloscopePlot plot;
    PlotSettings settings;
    ScopeState scope;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter dc(this);
        ++paints;
        plot.paint(dc, event->region(), settings, scope);
    }
};

bool near(QColor pixel, QColor colour, int tolerance = 40) {
    return std::abs(pixel.red() - colour.red()) <= tolerance && std::abs(pixel.green() - colour.green()) <= tolerance &&
           std::abs(pixel.blue() - colour.blue()) <= tolerance;
}

int countPixels(const QImage& image, const QRect& area, QColor colour, int tolerance = 40) {
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            count += near(image.pixelColor(x, y), colour, tolerance);
    return count;
}

// Pixels of exactly `colour`, as the trace pens draw them.
int exactPixels(const QImage& image, const QRect& area, QColor colour) {
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            count += (line[x] & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF);
    }
    return count;
}

// The bounding box of the pixels of `area` near `colour`.
QRect inkBounds(const QImage& image, const QRect& area, QColor colour) {
    QRect bounds;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (near(image.pixelColor(x, y), colour))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Pixels of small antialiased text: blends of white and `colour`, pulled
// toward it in every channel where the two differ.
int countTinted(const QImage& image, const QRect& area, QColor colour) {
    auto toward = [](int pixel, int target) { return target > 127 ? pixel >= 215 : pixel < 215; };
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += toward(pixel.red(), colour.red()) && toward(pixel.green(), colour.green()) &&
                     toward(pixel.blue(), colour.blue()) && pixel != QColor(Qt::white);
        }
    return count;
}

void fill(ScopeTrace& trace, int count, std::int16_t value) {
    for (int i = 0; i < count; ++i)
        trace.buffer.push(value);
}

ScopeTrace& enableTrace(PlotView& view, int k, std::uint32_t colour) {
    ScopeTrace& trace = view.scope.traces[static_cast<std::size_t>(k)];
    trace.enabled = true;
    trace.colour = colour;
    return trace;
}

} // namespace

class OscilloscopePlotTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlotView> view_;

    // Shown with nothing enabled, so that the first paint changes no state.
    void showView(QSize size = {725, 600}) {
        view_ = std::make_unique<PlotView>();
        view_->resize(size);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
        QTRY_VERIFY_WITH_TIMEOUT(view_->paints > 0 && !view_->plot.surface().isNull(), 10000);
    }
    const QImage& surface() const { return view_->plot.surface(); }

private slots:
    void cleanup() { view_.reset(); }

    void staticPicture_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("right");
        QTest::newRow("725") << 725 << 690;
        QTest::newRow("800") << 800 << 750;
    }
    void staticPicture() {
        QFETCH(int, width);
        QFETCH(int, right);
        showView({width, 600});
        QCOMPARE(surface().size(), QSize(width, 600));
        const QColor grid = colourFromBgr(0x007F00);
        const QColor back(0xE6, 0xFF, 0xFF);
        QCOMPARE(surface().pixelColor(width - 10, 10), QColor(0, 0, 0x7F)); // heading bar
        QCOMPARE(surface().pixelColor(130, 430), back);                     // background swatch
        QCOMPARE(surface().pixelColor(30, 430), QColor(0, 0, 0));           // axes swatch
        QCOMPARE(surface().pixelColor(230, 430), grid);                     // grid swatch
        // Vertical grid lines every 30 px from 90 to xr, background between.
        int lines = 0;
        for (int x = 85; x < width - 10; ++x)
            lines += surface().pixelColor(x, 95) == grid;
        QCOMPARE(lines, (right - 90) / 30 + 1);
        for (int x = 90; x <= right; x += 30)
            QCOMPARE(surface().pixelColor(x, 95), grid);
        for (int x = 105; x < right; x += 30)
            QCOMPARE(surface().pixelColor(x, 95), back);
        // Horizontal grid lines at 50, 80, ... 350 across the plot.
        for (int y = 50; y <= 350; y += 30)
            QCOMPARE(surface().pixelColor(105, y), grid);
        QCOMPARE(surface().pixelColor(105, 65), back);
        // The legend texts are blue on white.
        QVERIFY(countPixels(surface(), QRect(20, 460, 40, 14), QColor(0, 0, 255)) > 5);
        QVERIFY(countPixels(surface(), QRect(605, 423, 90, 14), QColor(0, 0, 255)) > 5);
    }

    // Constant traces drawn by a full paint: their height, and their right
    // end at xr - 2 on a redraw of the plot.
    void traceHeights_data() {
        QTest::addColumn<int>("sample");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("y");
        QTest::newRow("full scale at the top") << 10000 << 0 << 50;
        QTest::newRow("zero in the middle") << 0 << 0 << 200;
        QTest::newRow("beyond full scale clipped") << 20000 << 0 << 50;
        QTest::newRow("offset -10 puts zero at the bottom") << 0 << -10 << 350;
        QTest::newRow("offset 3 raises by 45 px") << -5000 << 3 << 230;
    }
    void traceHeights() {
        QFETCH(int, sample);
        QFETCH(int, offset);
        QFETCH(int, y);
        showView();
        ScopeTrace& trace = enableTrace(*view_, 1, kRed);
        trace.offset = offset;
        fill(trace, 100, static_cast<std::int16_t>(sample));
        view_->plot.redrawPlot(view_->settings, view_->scope);
        const QColor red = colourFromBgr(kRed);
        QVERIFY(near(surface().pixelColor(200, y), red));
        QCOMPARE(countPixels(surface(), QRect(200, 40, 1, y - 3 - 40), red), 0);
        QCOMPARE(countPixels(surface(), QRect(200, y + 3, 1, 360 - y - 3), red), 0);
        // 100 samples at 3 px end at 389; the start at 92.
        QVERIFY(near(surface().pixelColor(92, y), red));
        QVERIFY(near(surface().pixelColor(389, y), red));
        QCOMPARE(countPixels(surface(), QRect(392, 40, 300, 320), red), 0);
        QCOMPARE(view_->scope.firstShownSample, 0);
    }

    void redrawEndsAtTwoPixelsBeforeThePlotEdgeWithoutAdvance() {
        showView();
        ScopeTrace& trace = enableTrace(*view_, 0, kRed);
        fill(trace, 1000, 0);
        view_->plot.redrawPlot(view_->settings, view_->scope);
        const QColor red = colourFromBgr(kRed);
        QVERIFY(near(surface().pixelColor(688, 200), red));
        QCOMPARE(countPixels(surface(), QRect(691, 190, 30, 20), red), 0);
        QCOMPARE(view_->scope.firstShownSample, 0);
    }

    // Recorded tick by tick, a full-scale square wave reaches the end again
    // and again; after every tick (drawn in part while only samples were
    // added, whole after an advance, also of several divisions at the slow
    // rates) the picture equals a full drawing at the new position and no
    // trace pixel lies right of the newest sample.
    void slowRateTicksLeaveNoStrayPixels_data() {
        QTest::addColumn<int>("gridStep");
        QTest::addColumn<unsigned>("divisor");
        QTest::newRow("10 Hz, 1 s") << 1 << 1u;
        QTest::newRow("1/2 Hz, 1 s") << 1 << 20u;
        QTest::newRow("1/2 Hz, 2 s") << 2 << 20u;
        QTest::newRow("1/2 Hz, 5 s") << 5 << 20u;
        QTest::newRow("1/2 Hz, 10 s") << 10 << 20u;
        QTest::newRow("1/5 Hz, 1 s") << 1 << 50u;
        QTest::newRow("1/5 Hz, 2 s") << 2 << 50u;
        QTest::newRow("1/5 Hz, 5 s") << 5 << 50u;
    }
    void slowRateTicksLeaveNoStrayPixels() {
        QFETCH(int, gridStep);
        QFETCH(unsigned, divisor);
        showView();
        view_->settings.gridStepSeconds = gridStep;
        view_->settings.scanDivisor = divisor;
        view_->scope.recording = true;
        ScopeTrace& trace = enableTrace(*view_, 2, kRed);
        const float p = pixelsPerSample(gridStep, divisor);
        const int samplesAcross = static_cast<int>(600 / p);
        const QColor red = colourFromBgr(kRed);
        int advances = 0;
        for (int i = 0; i < 2 * samplesAcross + 10; ++i) {
            const std::int32_t before = view_->scope.firstShownSample;
            trace.buffer.push(static_cast<std::int16_t>((i / 2) % 2 ? 10000 : -10000)); // the pen beyond the plot
            view_->plot.drawTraces(view_->settings, view_->scope);
            advances += view_->scope.firstShownSample != before;
            const int newest = static_cast<int>(
                92.0f + static_cast<float>(trace.buffer.size() - 1 - view_->scope.firstShownSample) * p);
            QVERIFY2(newest < 658, qPrintable(QString("sample %1 at %2").arg(i).arg(newest)));
            QVERIFY2(exactPixels(surface(), QRect(newest + 3, 50, 690 - newest - 3, 300), red) == 0,
                     qPrintable(QString("stray pixels after sample %1").arg(i)));
            const QImage full = view_->plot.renderImage(view_->settings, view_->scope, 1);
            const QRect area(0, 24, 725, 376);
            QVERIFY2(surface().copy(area) == full.copy(area), qPrintable(QString("after sample %1").arg(i)));
        }
        QVERIFY(advances >= 2);
    }

    // Four traces of random samples with full-scale spikes on the first and
    // last sample of pixel columns, at sweeps from a day down to one pixel a
    // sample: the plot's drawing from the columns' envelopes has the pixels
    // of a plain drawing of one line per sample.
    void drawingEqualsOneLinePerSample_data() {
        QTest::addColumn<int>("gridStep");
        QTest::addColumn<unsigned>("divisor");
        QTest::addColumn<int>("first");
        QTest::newRow("1 hour, 10 Hz") << 3600 << 1u << 0;
        QTest::newRow("1 hour, 10 Hz, scrolled") << 3600 << 1u << 123457;
        QTest::newRow("10 min, 10 Hz") << 600 << 1u << 77;
        QTest::newRow("1 min, 2 Hz") << 60 << 5u << 5;
        QTest::newRow("5 s, 10 Hz") << 5 << 1u << 0;
    }
    void drawingEqualsOneLinePerSample() {
        QFETCH(int, gridStep);
        QFETCH(unsigned, divisor);
        QFETCH(int, first);
        showView();
        view_->settings.gridStepSeconds = gridStep;
        view_->settings.scanDivisor = divisor;
        view_->settings.activeChecked[1] = true;
        const float p = pixelsPerSample(gridStep, divisor);
        std::mt19937 random(static_cast<unsigned>(gridStep));
        std::uniform_int_distribution<int> value(-9000, 9000);
        const std::uint32_t colours[] = {0x0000FF, 0xFF0000, 0x800080, 0x0080FF};
        for (int k = 0; k < kScopeTraceCount; ++k) {
            ScopeTrace& trace = enableTrace(*view_, k, colours[k]);
            trace.active = k == 1;
            trace.offset = k - 2;
            const int count = std::min(400000, first + static_cast<int>(700 / p) + 50);
            for (int i = 0; i < count; ++i) {
                const int t = i - first;
                const int x = static_cast<int>(92.0f + static_cast<float>(t) * p);
                const bool columnStart = t > 0 && x != static_cast<int>(92.0f + static_cast<float>(t - 1) * p);
                const bool columnEnd = x != static_cast<int>(92.0f + static_cast<float>(t + 1) * p);
                std::int16_t sample = static_cast<std::int16_t>(value(random));
                if (columnStart && random() % 3 == 0)
                    sample = 10000;
                else if (columnEnd && random() % 3 == 0)
                    sample = -10000;
                trace.buffer.push(sample);
            }
        }
        view_->scope.firstShownSample = first;
        view_->plot.redrawPlot(view_->settings, view_->scope);

        ScopeState withoutSamples = view_->scope;
        for (ScopeTrace& trace : withoutSamples.traces)
            trace.buffer.clear();
        QImage plain = view_->plot.renderImage(view_->settings, withoutSamples, 1);
        const PixelCanvas canvas{reinterpret_cast<std::uint32_t*>(plain.bits()),
                                 static_cast<int>(plain.bytesPerLine() / 4), plain.width(), plain.height()};
        for (int k = 0; k < kScopeTraceCount; ++k) {
            const ScopeTrace& trace = view_->scope.traces[static_cast<std::size_t>(k)];
            const auto y = [&](std::int32_t i) { return traceY(trace.buffer.at(i), trace.offsetPosition()); };
            std::vector<TraceSegment> lines;
            TracePoint at{92, y(first)};
            for (int t = 0; first + t < trace.buffer.size(); ++t) {
                const float x = 92.0f + static_cast<float>(t) * p;
                const bool last = x >= 688.0f;
                const TracePoint next{last ? 688 : static_cast<int>(x), y(first + t)};
                lines.push_back({at, next});
                at = next;
                if (last)
                    break;
            }
            TraceRaster(canvas, {0, 24, 725, 400}, k == 1 ? 3 : 2, colourFromBgr(colours[k]).rgb()).drawSegments(lines);
        }
        // The plot and its time labels; the value labels are drawValueAxis's.
        const QRect area(80, 24, 645, 376);
        int differ = 0;
        QPoint firstDiffer;
        for (int yy = area.top(); yy <= area.bottom(); ++yy)
            for (int xx = area.left(); xx <= area.right(); ++xx)
                if (surface().pixel(xx, yy) != plain.pixel(xx, yy) && differ++ == 0)
                    firstDiffer = QPoint(xx, yy);
        QVERIFY2(
            differ == 0,
            qPrintable(
                QString("%1 pixels differ, first at %2, %3").arg(differ).arg(firstDiffer.x()).arg(firstDiffer.y())));
    }

    void tickBelowTheEndDrawsWithoutAdvance() {
        showView();
        view_->scope.recording = true;
        ScopeTrace& trace = enableTrace(*view_, 0, kRed);
        fill(trace, 189, 0); // the last sample at 656, short of 658
        view_->plot.drawTraces(view_->settings, view_->scope);
        QCOMPARE(view_->scope.firstShownSample, 0);
        const QColor red = colourFromBgr(kRed);
        QVERIFY(near(surface().pixelColor(656, 200), red));
        QCOMPARE(countPixels(surface(), QRect(659, 190, 40, 20), red), 0);
    }

    void traceWithNothingBeyondTheFirstShownSampleDrawsNothing() {
        showView();
        ScopeTrace& trace = enableTrace(*view_, 0, kRed);
        fill(trace, 50, 10000);
        enableTrace(*view_, 1, kBlueTrace); // no samples at all
        view_->scope.firstShownSample = 50;
        const QImage before = surface().copy();
        view_->plot.drawTraces(view_->settings, view_->scope);
        view_->plot.redrawPlot(view_->settings, view_->scope);
        QCOMPARE(surface(), before);
        QCOMPARE(view_->scope.firstShownSample, 50);
    }

    void activeTracePenIsWider() {
        showView();
        ScopeTrace& thin = enableTrace(*view_, 0, kRed);
        ScopeTrace& wide = enableTrace(*view_, 1, kBlueTrace);
        fill(thin, 50, 5000);
        fill(wide, 50, -5000);
        view_->settings.activeChecked[1] = true;
        view_->plot.redrawPlot(view_->settings, view_->scope);
        QCOMPARE(countPixels(surface(), QRect(200, 115, 1, 20), colourFromBgr(kRed)), 2);
        QCOMPARE(countPixels(surface(), QRect(200, 265, 1, 20), colourFromBgr(kBlueTrace)), 3);
    }

    // Labels j = 0..10 at (10, 344 - 30j) in the trace's swatch colour, on the
    // white strip; only for an enabled and active trace.
    void valueLabelsOfTheActiveTrace() {
        showView();
        view_->settings.traceColours = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
        ScopeTrace& trace = enableTrace(*view_, 2, kRed);
        trace.fullScale = 400;
        trace.units = std::string(1, 'A');
        view_->plot.drawValueAxis(view_->settings, view_->scope);
        const QColor labelColour = colourFromBgr(0xFF0000);
        QCOMPARE(countPixels(surface(), QRect(5, 30, 68, 330), labelColour), 0); // not active yet
        for (int k = 0; k < kScopeTraceCount; ++k)
            QCOMPARE(surface().pixelColor(150, 470 + 25 * k),
                     colourFromBgr(view_->settings.traceColours[static_cast<std::size_t>(k)]));

        trace.active = true;
        view_->plot.drawValueAxis(view_->settings, view_->scope);
        // Each label's ink starts just inside its cell's top-left corner.
        for (int j = 0; j <= 10; ++j) {
            const QRect cell(5, 344 - 30 * j - 10, 68, 30);
            const QRect ink = inkBounds(surface(), cell, labelColour);
            QVERIFY2(ink.isValid(), qPrintable(QString("label %1").arg(j)));
            QVERIFY2(ink.left() >= 10 && ink.left() <= 12, qPrintable(QString("label %1 x").arg(j)));
            QVERIFY2(ink.top() >= 344 - 30 * j && ink.top() <= 344 - 30 * j + 5,
                     qPrintable(QString("label %1 y %2").arg(j).arg(ink.top())));
        }
        // Nothing between the labels' cells.
        QCOMPARE(countPixels(surface(), QRect(5, 30, 4, 330), labelColour), 0);

        trace.enabled = false; // the strip is cleared again
        view_->plot.drawValueAxis(view_->settings, view_->scope);
        QCOMPARE(countPixels(surface(), QRect(5, 30, 68, 330), labelColour), 0);
    }

    // Time labels sit under the grid lines in two rows, in the active trace's
    // colour, in glyphs as tall as the legend's, never touching each other.
    void timeLabelsAreReadableAndApart_data() {
        QTest::addColumn<int>("gridStep");
        QTest::newRow("1 s") << 1;
        QTest::newRow("1 hour") << 3600;
    }
    void timeLabelsAreReadableAndApart() {
        QFETCH(int, gridStep);
        showView();
        view_->settings.gridStepSeconds = gridStep;
        ScopeTrace& trace = enableTrace(*view_, 3, kBlueTrace);
        fill(trace, 5, 0);
        const QColor blue = colourFromBgr(kBlueTrace);
        const QRect strip(6, 365, 713, 32);
        view_->plot.drawTraces(view_->settings, view_->scope);
        QCOMPARE(countTinted(surface(), strip, blue), 0);

        trace.active = true;
        view_->plot.drawTraces(view_->settings, view_->scope);
        // Digits of the legend's face are 9 or 10 px tall; the former small
        // face drew them about 4 px tall.
        const int legendHeight = 9;
        int labels = 0;
        for (const int top : {365, 381}) {
            // Runs of inked columns separated by at least 3 blank ones.
            std::vector<QRect> runs;
            int blank = 99;
            for (int x = strip.left(); x <= strip.right(); ++x) {
                const bool inked = countTinted(surface(), QRect(x, top, 1, 16), blue) > 0;
                if (inked && blank >= 3)
                    runs.emplace_back(x, top, 1, 16);
                else if (inked)
                    runs.back().setRight(x);
                blank = inked ? 0 : blank + 1;
            }
            for (std::size_t i = 0; i < runs.size(); ++i) {
                const QRect ink = inkBounds(surface(), runs[i], blue);
                QVERIFY2(ink.height() >= legendHeight, qPrintable(QString("label height %1").arg(ink.height())));
                QVERIFY2(std::abs(runs[i].width() - runs[0].width()) <= 3, "labels run into each other");
                if (i > 0)
                    QVERIFY(runs[i].left() - runs[i - 1].right() >= 4);
            }
            labels += static_cast<int>(runs.size());
        }
        QVERIFY(labels >= 8);
        // The two rows are apart.
        QCOMPARE(countTinted(surface(), QRect(6, 379, 713, 2), blue), 0);
    }

    // What the tick draws reaches the screen through a paint that copies the
    // surface; a paint of the view, however it came about, draws the same
    // picture at the same position.
    void aPaintNeverMovesThePicture() {
        showView();
        auto* control = new QWidget(view_.get());
        control->setGeometry(600, 460, 100, 20);
        control->show();
        ScopeTrace& trace = enableTrace(*view_, 0, kRed);
        trace.active = true;
        fill(trace, 1000, 0);
        view_->scope.recording = true;
        const int paints = view_->paints;
        view_->plot.drawTraces(view_->settings, view_->scope);
        QCOMPARE(view_->paints, paints + 1);
        const std::int32_t shown = view_->scope.firstShownSample;
        QVERIFY(shown > 0);
        const QImage picture = surface().copy();
        view_->repaint(); // the value labels of the active trace join the picture
        QCOMPARE(view_->scope.firstShownSample, shown);

        for (const bool recording : {true, false}) {
            view_->scope.recording = recording;
            if (!recording) // a stopped recording draws to xr - 2
                view_->plot.redrawPlot(view_->settings, view_->scope);
            const QImage shownPicture = surface().copy();
            control->repaint();                      // the view is painted beneath it
            view_->repaint(QRect(300, 100, 50, 50)); // an expose inside the plot
            view_->repaint();                        // a full paint
            QCOMPARE(view_->scope.firstShownSample, shown);
            QCOMPARE(surface(), shownPicture);
        }
        QCOMPARE(countPixels(picture, QRect(659, 190, 31, 20), colourFromBgr(kRed)), 0);
    }

    void drawingBeforeTheFirstPaintStartsFromTheStaticPicture() {
        PlotView hidden;
        ScopeTrace& trace = enableTrace(hidden, 0, kRed);
        fill(trace, 10, 0);
        hidden.plot.drawTraces(hidden.settings, hidden.scope);
        QCOMPARE(hidden.plot.surface().size(), QSize(725, 600));
        QCOMPARE(hidden.plot.surface().pixelColor(130, 430), QColor(0xE6, 0xFF, 0xFF));
        QVERIFY(near(hidden.plot.surface().pixelColor(100, 200), colourFromBgr(kRed)));
        QCOMPARE(hidden.paints, 0);

        PlotView empty;
        empty.resize(0, 0);
        empty.plot.drawTraces(empty.settings, empty.scope);
        empty.plot.redrawPlot(empty.settings, empty.scope);
        empty.plot.drawValueAxis(empty.settings, empty.scope);
        QVERIFY(empty.plot.surface().isNull());
    }
};

QTEST_MAIN(OscilloscopePlotTest)
#include "OscilloscopePlotTest.moc"
