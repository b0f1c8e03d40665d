/*
 * Computes the plot's geometry as plain numbers, without a painter: scales, label values,
 * scrolling and trace outlines. advancedFirstSample picks the first sample to show, and
 * buildTracePath places the samples from there on, both at the scale pixelsPerSample gives. The
 * path builders feed a ColumnRun that keeps at most four points of a pixel column, and
 * buildTraceSegments turns the resulting points into lines.
 */
#include "scope/TraceGeometry.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int plotRight(int clientWidth) {
    const int right = clientWidth - 25;
    return right - right % kGridDivision;
}

int effectiveGridStep(int gridStepSeconds) { return gridStepSeconds < 1 ? 1 : gridStepSeconds; }

float pixelsPerSample(int gridStepSeconds, unsigned scanDivisor) {
    // A sample covers divisor / 10 seconds, so divisor 10 at a 1 s step gives 30 px and divisor 1
    // at a 60 s step 0.05 px. The effective step is at least 1, so the division is never by 0.
    return static_cast<float>(scanDivisor * 3u) / static_cast<float>(effectiveGridStep(gridStepSeconds));
}

int traceY(std::int16_t sample, std::int16_t offset) {
    const int scaled = sample * 150 / 10000;
    // Sample 2000 with offset 1 gives 30 + 15 = 45 px above the zero line; sample 20000 scales to
    // 300 and is held at 150, the plot's edge.
    const int sum = static_cast<std::int16_t>(scaled + 15 * offset);
    return kZeroLineY - std::clamp(sum, -150, 150);
}

std::array<std::int32_t, kValueLabelCount> valueLabelValues(std::int32_t fullScale, std::int16_t offset) {
    const std::int64_t step = std::int64_t{fullScale} / 5;
    // A positive offset moves the trace up, so the lowest line stands for a lower value: full
    // scale 250 with offset 1 gives step 50 and labels -275, -225 and so on. The product needs 64
    // bits.
    const std::int64_t first = -(std::int64_t{fullScale} + (offset * step) / 2);
    std::array<std::int32_t, kValueLabelCount> values{};
    for (int j = 0; j < kValueLabelCount; ++j)
        values[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(first + j * step);
    return values;
}

std::int64_t timeLabelBase(std::int64_t startTime, std::int32_t firstShownSample, unsigned scanDivisor) {
    // Ticks are tenths of a second and the fraction is dropped: sample 25 at divisor 5 is 125
    // ticks, so 12 s.
    const std::uint32_t elapsed = static_cast<std::uint32_t>(firstShownSample) * scanDivisor / 10u;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(startTime) + elapsed);
}

std::int64_t timeLabelAt(std::int64_t base, int j, int step) {
    const std::uint64_t offset = static_cast<std::uint64_t>(std::int64_t{j} * step);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(base) + offset);
}

std::string timeOfDayText(std::int64_t seconds) {
    std::tm local{};
    if (!localCalendarTime(seconds, local))
        return "00:00:00";
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour % 100, local.tm_min % 100, local.tm_sec % 100);
    return text;
}

// Finds the fewest grid divisions that hold a whole number of samples, so a scroll by that much
// keeps the samples' places in the grid. A division lasts 10 x g ticks: with g = 1 and d = 20 it
// holds half a sample, so m = 2 and one sample. Failing that, the largest m is used with its
// samples rounded down, but at least 1.
PlotAdvance plotAdvance(int gridStepSeconds, unsigned scanDivisor, int plotWidth) {
    const std::int64_t g = effectiveGridStep(gridStepSeconds);
    const std::int64_t d = scanDivisor < 1 ? 1 : scanDivisor;
    const int most = std::max(1, plotWidth / kGridDivision - 1);
    for (int m = 1; m <= most; ++m)
        if (10 * g * m % d == 0)
            return {m, static_cast<std::int32_t>(10 * g * m / d)};
    return {most, static_cast<std::int32_t>(std::max<std::int64_t>(1, 10 * g * most / d))};
}

std::int32_t advancedFirstSample(std::int32_t first, const std::array<std::int32_t, 4>& counts, float pixelsPerSample,
                                 int limit, const PlotAdvance& advance) {
    const std::int64_t step = std::max<std::int32_t>(1, advance.samples);
    std::int64_t shown = std::max<std::int32_t>(0, first);
    // Reads shown by reference, so it follows the scroll as it moves; a trace that is empty or
    // ends before the first shown sample asks for no move.
    const auto reaches = [&](std::int32_t count) {
        const std::int64_t newest = std::int64_t{count} - 1 - shown;
        return newest >= 0 && static_cast<float>(kTraceOriginX) + static_cast<float>(newest) * pixelsPerSample >=
                                  static_cast<float>(limit);
    };
    for (std::int32_t count : counts) {
        if (!reaches(count))
            continue;
        // Jump close to the end, then step as far as still needed.
        const float fits = (static_cast<float>(limit - kTraceOriginX)) / std::max(pixelsPerSample, 1e-9f);
        // The jump goes by whole steps and stops short, leaving the exact end to the loop. At 3 px
        // per sample, 300 px of room and step 10, 1000 samples give 999 - 100 = 899 beyond and a
        // jump to 880; the loop goes on to 900, where the newest sample sits at 297 px.
        const std::int64_t beyond = std::int64_t{count} - 1 - shown - static_cast<std::int64_t>(fits);
        if (beyond > 2 * step)
            shown += (beyond / step - 1) * step;
        while (reaches(count))
            shown += step;
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(shown, kMaxSampleCapacity));
}

namespace {

// The points of one pixel column, kept as first, lowest, highest and last.
class ColumnRun {
public:
    void start(TracePoint point) {
        x_ = point.x;
        first_ = low_ = high_ = last_ = point.y;
    }
    // A point in a new column writes the finished one out, so points must come column by column,
    // and the last column needs a flush by the caller.
    void add(TracePoint point, std::vector<TracePoint>& out) {
        if (point.x != x_) {
            flush(out);
            start(point);
            return;
        }
        low_ = std::min(low_, point.y);
        high_ = std::max(high_, point.y);
        last_ = point.y;
    }
    // A whole column at once: its first, lowest, highest and last y.
    void addColumn(int x, int first, int low, int high, int last, std::vector<TracePoint>& out) {
        if (x != x_) {
            flush(out);
            x_ = x;
            first_ = first;
            low_ = low;
            high_ = high;
            last_ = last;
            return;
        }
        low_ = std::min(low_, low);
        high_ = std::max(high_, high);
        last_ = last;
    }
    // Consecutive equal points are dropped: they add no pixel.
    void flush(std::vector<TracePoint>& out) const {
        // y values 10, 5, 20, 12 give four points, a steady growth from 10 to 20 gives two, and a
        // flat column one.
        for (int y : {first_, low_, high_, last_})
            if (out.empty() || out.back() != TracePoint{x_, y})
                out.push_back({x_, y});
    }

private:
    int x_ = 0;
    int first_ = 0;
    int low_ = 0;
    int high_ = 0;
    int last_ = 0;
};

} // namespace

namespace {

// x of sample t of the path, before truncation. Non-decreasing in t: float(t)
// is exact and both roundings are monotonic.
float sampleX(std::int64_t t, float pixelsPerSample) {
    return static_cast<float>(kTraceOriginX) + static_cast<float>(t) * pixelsPerSample;
}

// Below this many pixels per sample the path goes column by column.
constexpr float kColumnwisePixels = 0.5f;
// traceY is non-increasing in the sample (so a column's extremes give its
// lowest and highest point) while the offset's 15 px steps plus the largest
// scaled sample stay within 16 bits.
constexpr int kMonotonicOffset = (32767 - 491) / 15;

// One point per sample.
void buildSamplewise(const OscillogramBuffer& samples, std::int32_t first, std::int16_t offset, float pixelsPerSample,
                     int limit, std::int64_t remaining, ColumnRun& run, TracePath& path) {
    for (std::int64_t t = 0; t < remaining; ++t) {
        const int y = traceY(samples.at(static_cast<std::int32_t>(first + t)), offset);
        const float x = sampleX(t, pixelsPerSample);
        // The first sample at or past the limit is pulled back to it with its own y and ends the
        // path.
        if (x >= static_cast<float>(limit)) {
            run.add({limit, y}, path.points);
            path.reachedLimit = true;
            return;
        }
        run.add({static_cast<int>(x), y}, path.points);
    }
}

// One column at a time: the run of samples that share a pixel column gives
// its first and last sample directly and its extremes from the envelope, the
// same four points that feeding it sample by sample keeps.
void buildColumnwise(const OscillogramBuffer& samples, std::int32_t first, std::int16_t offset, float pixelsPerSample,
                     int limit, std::int64_t remaining, ColumnRun& run, TracePath& path) {
    std::int64_t t = 0;
    while (t < remaining) {
        const float x = sampleX(t, pixelsPerSample);
        const std::int32_t index = static_cast<std::int32_t>(first + t);
        // Testing the column's first sample is enough: limit is whole, so a column left of it
        // holds no sample at or past it.
        if (x >= static_cast<float>(limit)) {
            run.add({limit, traceY(samples.at(index), offset)}, path.points);
            path.reachedLimit = true;
            return;
        }
        const int column = static_cast<int>(x);
        // The first sample right of this column: estimated, then corrected
        // against the very expression that places the samples.
        const float next = static_cast<float>(column + 1);
        auto inColumn = [&](std::int64_t u) { return sampleX(u, pixelsPerSample) < next; };
        // At 0.25 px per sample the column 10 px right of the origin holds samples 40 to 43, and
        // 11 / 0.25 = 44 is the estimate. The clamp keeps end above t, so the loop always moves
        // on.
        std::int64_t end = static_cast<std::int64_t>((next - static_cast<float>(kTraceOriginX)) / pixelsPerSample);
        end = std::clamp<std::int64_t>(end, t + 1, remaining);
        while (end > t + 1 && !inColumn(end - 1))
            --end;
        while (end < remaining && inColumn(end))
            ++end;
        const std::int32_t last = static_cast<std::int32_t>(first + end - 1);
        const SampleExtent extent = samples.extent(index, last + 1);
        // y grows downward, so the largest sample gives the column's lowest y.
        run.addColumn(column, traceY(samples.at(index), offset), traceY(extent.high, offset),
                      traceY(extent.low, offset), traceY(samples.at(last), offset), path.points);
        t = end;
    }
}

void buildPath(const OscillogramBuffer& samples, std::int32_t first, std::int16_t offset, float pixelsPerSample,
               int limit, bool columnsAllowed, TracePath& path) {
    path.points.clear();
    path.reachedLimit = false;
    ColumnRun run;
    run.start({kTraceOriginX, traceY(samples.at(first), offset)});
    const std::int64_t remaining = std::int64_t{samples.size()} - first;
    // Taking extremes of samples for extremes of y fails once the 16-bit sum in traceY wraps: at
    // offset 2152, 32280 + 491 = 32771 becomes -32765. Offsets beyond 2151 therefore go sample by
    // sample.
    const bool columnwise = columnsAllowed && pixelsPerSample > 0.0f && pixelsPerSample < kColumnwisePixels &&
                            first >= 0 && std::abs(int{offset}) <= kMonotonicOffset;
    if (columnwise)
        buildColumnwise(samples, first, offset, pixelsPerSample, limit, remaining, run, path);
    else
        buildSamplewise(samples, first, offset, pixelsPerSample, limit, remaining, run, path);
    run.flush(path.points);
}

} // namespace

void buildTracePath(const OscillogramBuffer& samples, std::int32_t first, std::int16_t offset, float pixelsPerSample,
                    int limit, TracePath& path) {
    buildPath(samples, first, offset, pixelsPerSample, limit, true, path);
}

void buildTracePathSamplewise(const OscillogramBuffer& samples, std::int32_t first, std::int16_t offset,
                              float pixelsPerSample, int limit, TracePath& path) {
    buildPath(samples, first, offset, pixelsPerSample, limit, false, path);
}
// Joins the last point of a column to the first of the next and covers each column with one
// vertical line between its extremes. Points (10,50), (10,40), (10,60), (11,55) give
// (10,40)-(10,60), then (10,60)-(11,55). A lone point gives no segment.
void buildTraceSegments(const std::vector<TracePoint>& points, std::vector<TraceSegment>& segments) {
    segments.clear();
    for (std::size_t begin = 0, end = 0; begin < points.size(); begin = end) {
        const int x = points[begin].x;
        int low = points[begin].y;
        int high = low;
        for (end = begin; end < points.size() && points[end].x == x; ++end) {
            low = std::min(low, points[end].y);
            high = std::max(high, points[end].y);
        }
        if (begin > 0)
            segments.push_back({points[begin - 1], points[begin]});
        if (low < high)
            segments.push_back({{x, low}, {x, high}});
    }
}
