#include "scope/TraceGeometry.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

int plotRight(int clientWidth) {
    const int right = clientWidth - 25;
    return right - right % kGridDivision;
}

int effectiveGridStep(int gridStepSeconds) {
    return gridStepSeconds < 1 ? 1 : gridStepSeconds;
}

float pixelsPerSample(int gridStepSeconds, unsigned scanDivisor) {
    return static_cast<float>(scanDivisor * 3u) / static_cast<float>(effectiveGridStep(gridStepSeconds));
}

int traceY(std::int16_t sample, std::int16_t offset) {
    const int scaled = sample * 150 / 10000;
    const int sum = static_cast<std::int16_t>(scaled + 15 * offset);
    return kZeroLineY - std::clamp(sum, -150, 150);
}

std::array<std::int32_t, kValueLabelCount> valueLabelValues(std::int32_t fullScale, std::int16_t offset) {
    const std::int64_t step = std::int64_t{fullScale} / 5;
    const std::int64_t first = -(std::int64_t{fullScale} + (offset * step) / 2);
    std::array<std::int32_t, kValueLabelCount> values{};
    for (int j = 0; j < kValueLabelCount; ++j)
        values[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(first + j * step);
    return values;
}

std::int64_t timeLabelBase(std::int64_t startTime, std::int32_t firstShownSample, unsigned scanDivisor) {
    const std::uint32_t elapsed = static_cast<std::uint32_t>(firstShownSample) * scanDivisor / 10u;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(startTime) + elapsed);
}

std::int64_t timeLabelAt(std::int64_t base, int j, int step) {
    const std::uint64_t offset = static_cast<std::uint64_t>(std::int64_t{j} * step);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(base) + offset);
}

std::string timeOfDayText(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&time, &local))
        return "00:00:00";
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour % 100, local.tm_min % 100,
                  local.tm_sec % 100);
    return text;
}

PlotAdvance plotAdvance(int gridStepSeconds, unsigned scanDivisor, int plotWidth) {
    const std::int64_t g = effectiveGridStep(gridStepSeconds);
    const std::int64_t d = scanDivisor < 1 ? 1 : scanDivisor;
    const int most = std::max(1, plotWidth / kGridDivision - 1);
    for (int m = 1; m <= most; ++m)
        if (10 * g * m % d == 0)
            return {m, static_cast<std::int32_t>(10 * g * m / d)};
    return {most, static_cast<std::int32_t>(std::max<std::int64_t>(1, 10 * g * most / d))};
}

namespace {

// The points of one pixel column, kept as first, lowest, highest and last.
class ColumnRun {
public:
    void start(TracePoint point) {
        x_ = point.x;
        first_ = low_ = high_ = last_ = point.y;
    }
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
    // Consecutive equal points are dropped: they add no pixel.
    void flush(std::vector<TracePoint>& out) const {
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

void buildTracePath(const OscillogramBuffer& samples, std::int32_t first, std::int16_t offset,
                    float pixelsPerSample, int limit, TracePath& path) {
    path.points.clear();
    path.reachedLimit = false;
    ColumnRun run;
    run.start({kTraceOriginX, traceY(samples.at(first), offset)});
    const std::int64_t remaining = std::int64_t{samples.size()} - first;
    for (std::int64_t t = 0; t < remaining; ++t) {
        const int y = traceY(samples.at(static_cast<std::int32_t>(first + t)), offset);
        const float x = static_cast<float>(kTraceOriginX) + static_cast<float>(t) * pixelsPerSample;
        if (x >= static_cast<float>(limit)) {
            run.add({limit, y}, path.points);
            path.reachedLimit = true;
            break;
        }
        run.add({static_cast<int>(x), y}, path.points);
    }
    run.flush(path.points);
}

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
