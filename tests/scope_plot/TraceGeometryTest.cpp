// The oscilloscope's arithmetic: plot edge, sample positions, advance, label
// values and label times.
#include "scope/TraceGeometry.h"

#include "model/ValueFormat.h"
#include "scope/ScopeTrace.h"

#include <climits>
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <random>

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
        {10000, 0, 50}, {0, 0, 200},       {20000, 0, 50},    {-20000, 0, 350},
        {0, -10, 350},  {0, 10, 50},       {5000, 1, 110},    {-66, 0, 200},  // -66 * 150 / 10000 truncates to 0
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
        EXPECT_EQ(timeOfDayText(timeLabelBase(noon, advance.samples, 1) + j), "12:00:0" + std::to_string(j + 1));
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
            EXPECT_EQ(std::int64_t{advance.samples} * d, 10LL * g * advance.divisions) << g << " s, divisor " << d;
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
    EXPECT_EQ(path.points, (std::vector<TracePoint>{{92, 200}, {242, 50}, {392, 350}, {542, 200}, {658, 125}}));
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

// Random samples with full-scale spikes on the first and last sample of pixel
// columns: the column-wise path from the envelope equals the sample-by-sample
// one at every slow sweep, from any first sample, with any offset the
// picture can show, up to the limit or the end of the samples.
TEST(TraceGeometry, ColumnwisePathEqualsTheSampleBySampleOne) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> value(-12000, 12000);
    OscillogramBuffer samples;
    const int count = 300000;
    std::vector<std::int16_t> all;
    for (int i = 0; i < count; ++i)
        all.push_back(static_cast<std::int16_t>(value(random)));
    const float spikesAt = pixelsPerSample(600, 1); // 1/200 px: columns of 200 samples
    for (int t = 1; t < count; ++t) {
        const int x = static_cast<int>(92.0f + static_cast<float>(t) * spikesAt);
        if (x != static_cast<int>(92.0f + static_cast<float>(t - 1) * spikesAt)) {
            all[static_cast<std::size_t>(t)] = t % 2 ? 20000 : -20000;     // first of a column
            all[static_cast<std::size_t>(t - 1)] = t % 3 ? -20000 : 20000; // last of the one before
        }
    }
    ASSERT_TRUE(samples.append(all));
    const struct {
        int gridStep;
        unsigned divisor;
    } sweeps[] = {{3600, 1}, {1800, 1}, {600, 1}, {300, 1}, {60, 1}, {7, 1}, {3600, 50}, {600, 5}};
    const std::int32_t firsts[] = {0, 1, 63, 64, 65, 12345, count - 1000, count + 5};
    const std::int16_t offsets[] = {0, 3, -10, 2000};
    for (const auto& sweep : sweeps)
        for (std::int32_t first : firsts)
            for (std::int16_t offset : offsets)
                for (int limit : {658, 688}) {
                    const float p = pixelsPerSample(sweep.gridStep, sweep.divisor);
                    TracePath fast;
                    TracePath plain;
                    buildTracePath(samples, first, offset, p, limit, fast);
                    buildTracePathSamplewise(samples, first, offset, p, limit, plain);
                    ASSERT_EQ(fast.points, plain.points)
                        << sweep.gridStep << " s / " << sweep.divisor << " from " << first << " offset " << offset;
                    ASSERT_EQ(fast.reachedLimit, plain.reachedLimit);
                }
}

TEST(OscillogramBuffer, ExtentOfAnyRunIsItsLowestAndHighestSample) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> value(-32768, 32767);
    OscillogramBuffer samples;
    for (int i = 0; i < 5000; ++i)
        samples.push(static_cast<std::int16_t>(value(random)));
    OscillogramBuffer copy = samples; // the envelope travels with a copy
    std::uniform_int_distribution<int> index(0, samples.size() - 1);
    for (int round = 0; round < 2000; ++round) {
        int begin = index(random);
        int end = index(random) + 1;
        if (begin >= end)
            std::swap(begin, end), ++end, --begin;
        begin = std::max(0, begin);
        std::int16_t low = samples.at(begin);
        std::int16_t high = low;
        for (int i = begin; i < end; ++i) {
            low = std::min(low, samples.at(i));
            high = std::max(high, samples.at(i));
        }
        const SampleExtent got = copy.extent(begin, end);
        ASSERT_EQ(got.low, low) << begin << ".." << end;
        ASSERT_EQ(got.high, high) << begin << ".." << end;
    }
}

// While recording, a tick moves the plot on by whole advances until the
// newest sample lies left of the limit, also after many samples went by.
TEST(TraceGeometry, AdvanceCatchesUpWithTheNewestSample) {
    const PlotAdvance tenHz = plotAdvance(1, 1, 600); // 10 samples, 3 px each
    const int limit = 658;                            // newest fits while 92 + 3t < 658: t <= 188
    const struct {
        std::int32_t first;
        std::array<std::int32_t, 4> counts;
        std::int32_t shown;
    } cases[] = {
        {0, {189, 0, 0, 0}, 0},                                // newest at 656: no move
        {0, {190, 0, 0, 0}, 10},                               // at 659: one advance
        {0, {0, 190, 0, 190}, 10},                             // every trace the same
        {0, {5000, 0, 0, 0}, 4820},                            // catches up: newest at 92 + 3 * 179
        {4820, {5001, 0, 0, 0}, 4820}, {10, {0, 0, 0, 0}, 10}, // nothing recorded
    };
    for (const auto& c : cases)
        EXPECT_EQ(advancedFirstSample(c.first, c.counts, 3.0f, limit, tenHz), c.shown) << c.counts[0];
    // At 1/5 Hz and 1 s one sample is 150 px and one advance.
    EXPECT_EQ(advancedFirstSample(0, {5, 0, 0, 0}, 150.0f, limit, plotAdvance(1, 50, 600)), 1);
    EXPECT_EQ(advancedFirstSample(0, {50, 0, 0, 0}, 150.0f, limit, plotAdvance(1, 50, 600)), 46);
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
