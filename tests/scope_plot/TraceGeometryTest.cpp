// The oscilloscope's arithmetic: plot edge, sample positions, advance, label
// values and label times.
#include "scope/TraceGeometry.h"

#include "model/ValueFormat.h"
#include "scope/ScopeTrace.h"

#include <climits>
#include <ctime>
#include <gtest/gtest.h>
#include <map>

namespace {

OscillogramBuffer bufferOf(std::initializer_list<std::int16_t> samples) {
    OscillogramBuffer buffer;
    for (std::int16_t sample : samples)
        buffer.push(sample);
    return buffer;
}

std::int64_t localTime(int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 5;
    local.tm_mday = 14;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

} // namespace

TEST(TraceGeometry, PlotRightIsTheLastMultipleOf30NotBeyondWidthLess25) {
    const std::pair<int, int> cases[] = {{725, 690}, {744, 690}, {745, 720}, {115, 90}, {114, 60}};
    for (auto [width, right] : cases)
        EXPECT_EQ(plotRight(width), right) << "w = " << width;
}

TEST(TraceGeometry, SampleHeightIsScaledOffsetAndClipped) {
    struct Case {
        std::int16_t sample;
        std::int16_t offset;
        int y;
    };
    const Case cases[] = {
        {10000, 0, 50}, {0, 0, 200},       {20000, 0, 50},    {-20000, 0, 350}, {0, -10, 350},
        {0, 10, 50},    {5000, 1, 110},    {-66, 0, 200}, // -66 * 150 / 10000 truncates to 0
        {-67, 0, 201},  {10000, -10, 200}, {32767, -30, 159}, {0, 2185, 350}, // 15 * 2185 = 32775 wraps to a
                                                                              // negative 16-bit sum
    };
    for (const Case& c : cases)
        EXPECT_EQ(traceY(c.sample, c.offset), c.y) << c.sample << " at offset " << c.offset;
}

TEST(TraceGeometry, PixelsPerSampleFollowGridStepAndScanRate) {
    EXPECT_FLOAT_EQ(pixelsPerSample(1, 1), 3.0f);
    EXPECT_FLOAT_EQ(pixelsPerSample(1, 50), 150.0f);
    EXPECT_FLOAT_EQ(pixelsPerSample(60, 50), 2.5f);
    EXPECT_NEAR(pixelsPerSample(3600, 1), 0.00083f, 0.00001f);
    EXPECT_FLOAT_EQ(pixelsPerSample(0, 1), 3.0f); // a step below 1 counts as 1
    EXPECT_FLOAT_EQ(pixelsPerSample(-5, 10), 30.0f);
}

TEST(TraceGeometry, ValueLabelsRunFromMinusFullScaleShiftedByHalfDivisionsOfOffset) {
    const auto plain = valueLabelValues(400, 0);
    const auto raised = valueLabelValues(400, 1);
    const auto lowered = valueLabelValues(400, -1);
    for (int j = 0; j < kValueLabelCount; ++j) {
        EXPECT_EQ(plain[j], -400 + 80 * j);
        EXPECT_EQ(raised[j], -440 + 80 * j);
        EXPECT_EQ(lowered[j], -360 + 80 * j);
    }
    EXPECT_EQ(formatScaled(plain[0], 0) + "A", "-400 A");
    EXPECT_EQ(formatScaled(plain[10], 0) + "A", "400 A");

    // Truncation toward zero in both divisions: step 1, offset 3 -> first -(7 + 1).
    EXPECT_EQ(valueLabelValues(7, 3)[0], -8);
    EXPECT_EQ(valueLabelValues(-7, 3)[0], 8);
    // A full scale out of a file at the edge of int32 wraps instead of overflowing.
    const auto extreme = valueLabelValues(INT32_MIN, 0);
    EXPECT_EQ(extreme[0], INT32_MIN);
    EXPECT_EQ(extreme[10], -2147483642);
}

TEST(TraceGeometry, TimeLabelBaseCountsShownSamplesAtTheScanRate) {
    const std::int64_t start = 1'700'000'000;
    EXPECT_EQ(timeLabelBase(start, 0, 1), start);
    EXPECT_EQ(timeLabelBase(start, 10, 1), start + 1);
    EXPECT_EQ(timeLabelBase(start, 19, 1), start + 1);
    EXPECT_EQ(timeLabelBase(start, 1, 50), start + 5);
    // Product and quotient are unsigned 32-bit numbers.
    EXPECT_EQ(timeLabelBase(start, 100'000'000, 50), start + 70'503'270);
    EXPECT_EQ(timeLabelBase(start, -1, 1), start + 429'496'729);
    // A start time a file may hold at the end of the range wraps (UBSan
    // reports an overflow otherwise).
    EXPECT_EQ(timeLabelBase(INT64_MAX, 10, 1), INT64_MIN);
    EXPECT_EQ(timeLabelAt(INT64_MAX - 1, 2, 1), INT64_MIN);
    EXPECT_EQ(timeLabelAt(start, 3, 60), start + 180);
}

TEST(TraceGeometry, TimeOfDayIsLocalHoursMinutesSeconds) {
    const std::int64_t noon = localTime(12, 0, 0);
    EXPECT_EQ(timeOfDayText(noon), "12:00:00");
    EXPECT_EQ(timeOfDayText(noon + 3661), "13:01:01");
    EXPECT_EQ(timeOfDayText(localTime(0, 0, 9)), "00:00:09");
    EXPECT_EQ(timeOfDayText(localTime(23, 59, 59)), "23:59:59");
    // A trace that never recorded: labels from midnight.
    EXPECT_EQ(timeOfDayText(defaultTraceStartTime()), "00:00:00");
    // Labels along the grid lines at 10 Hz and 1 s, before and after one advance.
    const PlotAdvance advance = plotAdvance(1, 1, 600);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(timeOfDayText(timeLabelBase(noon, 0, 1) + j), "12:00:0" + std::to_string(j));
        EXPECT_EQ(timeOfDayText(timeLabelBase(noon, advance.samples, 1) + j),
                  "12:00:0" + std::to_string(j + 1));
    }
}

TEST(TraceGeometry, AdvanceKeepsPictureAndSamplesInAgreementAtEveryListedRate) {
    const int gridSteps[] = {1, 2, 5, 10, 30, 60, 120, 300, 600, 1800, 3600};
    const unsigned divisors[] = {1, 5, 10, 20, 50};
    for (int g : gridSteps)
        for (unsigned d : divisors) {
            const PlotAdvance advance = plotAdvance(g, d, 600);
            EXPECT_GE(advance.divisions, 1);
            EXPECT_LE(advance.divisions, 5) << g << " s, divisor " << d;
            // The samples moved out span exactly the pixels moved.
            EXPECT_EQ(std::int64_t{advance.samples} * d, 10LL * g * advance.divisions)
                << g << " s, divisor " << d;
            // ... and the fewest divisions that do.
            for (int fewer = 1; fewer < advance.divisions; ++fewer)
                EXPECT_NE(10LL * g * fewer % d, 0) << g << " s, divisor " << d;
        }
    const std::pair<PlotAdvance, PlotAdvance> named[] = {
        {plotAdvance(1, 1, 600), {1, 10}},  {plotAdvance(1, 50, 600), {5, 1}},
        {plotAdvance(1, 20, 600), {2, 1}},  {plotAdvance(0, 1, 600), {1, 10}}, // step below 1 counts as 1
        {plotAdvance(1, 49, 600), {19, 3}}, // no whole fit below the plot's width: the widest move
        {plotAdvance(1, 50, 150), {4, 1}},  // a narrow plot: still moves forward
        {plotAdvance(1, 0, 600), {1, 10}},  // divisor 0 counts as 1
    };
    for (const auto& [got, want] : named) {
        EXPECT_EQ(got.divisions, want.divisions);
        EXPECT_EQ(got.samples, want.samples);
    }
}

TEST(TraceGeometry, TracePathPlacesSamplesAndStopsAtTheLimit) {
    TracePath path;
    const OscillogramBuffer five = bufferOf({0, 10000, -10000, 0, 5000});

    buildTracePath(five, 0, 0, 3.0f, 658, path);
    EXPECT_EQ(path.points, (std::vector<TracePoint>{{92, 200}, {95, 50}, {98, 350}, {101, 200}, {104, 125}}));
    EXPECT_FALSE(path.reachedLimit);

    // At 150 px a sample the fifth would land at 692: the tick's limit takes it.
    buildTracePath(five, 0, 0, 150.0f, 690 - 32, path);
    EXPECT_EQ(path.points,
              (std::vector<TracePoint>{{92, 200}, {242, 50}, {392, 350}, {542, 200}, {658, 125}}));
    EXPECT_TRUE(path.reachedLimit);
    buildTracePath(five, 0, 0, 150.0f, 690 - 2, path);
    EXPECT_EQ(path.points.back(), (TracePoint{688, 125}));
    EXPECT_TRUE(path.reachedLimit);

    // From a later sample, with an offset.
    buildTracePath(five, 3, 2, 3.0f, 658, path);
    EXPECT_EQ(path.points, (std::vector<TracePoint>{{92, 170}, {95, 95}}));

    // Nothing beyond the first shown sample: only the start position.
    buildTracePath(five, 5, 0, 3.0f, 658, path);
    EXPECT_EQ(path.points, (std::vector<TracePoint>{{92, 200}}));
    buildTracePath(OscillogramBuffer{}, 0, 0, 3.0f, 658, path);
    EXPECT_EQ(path.points.size(), 1u);
    EXPECT_FALSE(path.reachedLimit);
}

// At a slow sweep the path keeps per pixel column what the full run of points
// covers: the same first and last point and the same lowest and highest point.
TEST(TraceGeometry, TracePathKeepsEachColumnsExtentWhenSamplesShareColumns) {
    OscillogramBuffer samples;
    for (int i = 0; i < 20000; ++i)
        samples.push(static_cast<std::int16_t>((i * 7919) % 20001 - 10000));
    const float p = 0.013f;
    struct Extent {
        int first, low, high, last;
    };
    std::map<int, Extent> expected;
    auto note = [&](int x, int y) {
        auto [it, fresh] = expected.try_emplace(x, Extent{y, y, y, y});
        it->second.low = std::min(it->second.low, y);
        it->second.high = std::max(it->second.high, y);
        it->second.last = y;
    };
    note(kTraceOriginX, traceY(samples.at(0), 0));
    for (int t = 0; t < samples.size(); ++t)
        note(static_cast<int>(92.0f + static_cast<float>(t) * p), traceY(samples.at(t), 0));

    TracePath path;
    buildTracePath(samples, 0, 0, p, 688, path);
    std::map<int, std::vector<int>> columns;
    for (const TracePoint& point : path.points)
        columns[point.x].push_back(point.y);
    ASSERT_EQ(columns.size(), expected.size());
    for (const auto& [x, ys] : columns) {
        const Extent& want = expected.at(x);
        EXPECT_LE(ys.size(), 4u);
        EXPECT_EQ(ys.front(), want.first) << "column " << x;
        EXPECT_EQ(ys.back(), want.last) << "column " << x;
        EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), want.low) << "column " << x;
        EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), want.high) << "column " << x;
    }
    // Columns follow each other left to right.
    for (std::size_t i = 1; i < path.points.size(); ++i)
        EXPECT_GE(path.points[i].x, path.points[i - 1].x);
}

TEST(TraceGeometry, TraceSegmentsJoinEachColumnIntoOneVerticalLine) {
    std::vector<TraceSegment> segments;
    const std::vector<TracePoint> path{{92, 200}, {92, 50},  {92, 120}, {95, 100},
                                       {95, 300}, {95, 250}, {98, 250}, {101, 10}};
    buildTraceSegments(path, segments);
    EXPECT_EQ(segments, (std::vector<TraceSegment>{{{92, 50}, {92, 200}},
                                                   {{92, 120}, {95, 100}},
                                                   {{95, 100}, {95, 300}},
                                                   {{95, 250}, {98, 250}},
                                                   {{98, 250}, {101, 10}}}));
    buildTraceSegments({{92, 200}}, segments);
    EXPECT_TRUE(segments.empty()); // only the start position
    buildTraceSegments({{92, 200}, {92, 200}}, segments);
    EXPECT_TRUE(segments.empty());
}
