// The arithmetic of the oscilloscope picture: where the plot area ends, where
// a sample lands, how far the plot advances, and the values and times that the
// labels show. Pixel positions are in the view's client area (y downward).
#pragma once

#include "scope/OscillogramBuffer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kPlotLeft = 90;
inline constexpr int kPlotTop = 50;
inline constexpr int kPlotBottom = 350;
inline constexpr int kZeroLineY = 200;
inline constexpr int kTraceOriginX = 92;
inline constexpr int kGridDivision = 30;
inline constexpr int kValueLabelCount = 11;

// xr: the last multiple of 30 not beyond w - 25.
int plotRight(int clientWidth);
// The grid step in seconds, taken as 1 below 1.
int effectiveGridStep(int gridStepSeconds);
// divisor * 3 / grid step, in single precision.
float pixelsPerSample(int gridStepSeconds, unsigned scanDivisor);
// y of a sample: 200 - clamp(v * 150 / 10000 + 15 * offset, -150, 150); the
// quotient truncates and the sum is taken as a signed 16-bit value.
int traceY(std::int16_t sample, std::int16_t offset);

// Values of the eleven labels, bottom (j = 0) to top: first + j * step with
// step = c / 5 and first = -(c + (b * step) / 2), truncating toward zero. The
// products are formed in 64 bits and the results wrap to 32 bits, so that any
// full scale a file may hold gives a defined value.
std::array<std::int32_t, kValueLabelCount> valueLabelValues(std::int32_t fullScale, std::int16_t offset);

// Time of the first grid line: startTime + (firstShownSample * divisor) / 10,
// product and quotient taken as unsigned 32-bit numbers.
std::int64_t timeLabelBase(std::int64_t startTime, std::int32_t firstShownSample, unsigned scanDivisor);
// seconds + j * step. Sums wrap instead of overflowing, since a start time read
// from a file may be anything.
std::int64_t timeLabelAt(std::int64_t base, int j, int step);
// "HH:MM:SS" of the local time of day; "00:00:00" for a time the calendar
// cannot convert.
std::string timeOfDayText(std::int64_t seconds);

// How far the plot moves when a trace reaches its right end on a tick.
//
// One division (30 px) holds 10 * g / d samples, which is not whole at every
// scan rate (a fifth of a sample at 1/5 Hz and 1 s). The plot moves by the
// fewest divisions m >= 1 whose samples 10 * g * m / d are a whole number, so
// that the moved picture, the new first shown sample and the time labels stay
// in agreement: at 10 Hz one division and 10 * g samples; at 1/5 Hz and 1 s
// five divisions and one sample. For the grid steps and scan rates of the
// panel's lists m is at most 5. m is kept below the number of divisions of the
// plot (at least 1); should no such m be whole (a divisor outside the lists),
// the plot moves by that largest m and by the whole samples it holds, at
// least one, so that the plot still moves forward.
struct PlotAdvance {
    int divisions = 1;
    std::int32_t samples = 0;
};
PlotAdvance plotAdvance(int gridStepSeconds, unsigned scanDivisor, int plotWidth);

// The first shown sample after a tick of a recording: moved on by whole
// advances until the newest sample of every trace in `counts` lies left of
// `limit` (x = 92 + t * p of sample first + t), however many advances that
// takes, so that a plot shown after a while catches up at once.
std::int32_t advancedFirstSample(std::int32_t first, const std::array<std::int32_t, 4>& counts, float pixelsPerSample,
                                 int limit, const PlotAdvance& advance);

struct TracePoint {
    int x = 0;
    int y = 0;
    bool operator==(const TracePoint&) const = default;
};

// The polyline of one trace from sample `first`: the start (92, Y(at(first)))
// and then one point per sample at x = 92 + t * p truncated, until the samples
// end or x reaches `limit`, where the last point is (limit, Y) and
// `reachedLimit` is set.
//
// At slow sweeps thousands of samples fall into one pixel column; there the
// run of points in a column is kept as its first, lowest, highest and last
// point, which covers the same pixels as the full run (every segment inside a
// column lies on the same vertical line) while a day's recording stays a few
// thousand points.
struct TracePath {
    std::vector<TracePoint> points;
    bool reachedLimit = false;
};
//
// Below half a pixel per sample the path is built a column at a time from the
// buffer's envelope, with the same points; the cost then follows the plot's
// width, not the number of samples shown.
void buildTracePath(const OscillogramBuffer& samples, std::int32_t first, std::int16_t offset, float pixelsPerSample,
                    int limit, TracePath& path);
// The same path fed sample by sample at every scale: the reference the
// column-wise build is measured and checked against.
void buildTracePathSamplewise(const OscillogramBuffer& samples, std::int32_t first, std::int16_t offset,
                              float pixelsPerSample, int limit, TracePath& path);

// The lines that draw a path with the same pixels: in each pixel column one
// vertical line over the column's extent, and between columns the line from
// one column's last point to the next one's first. Half the lines of the
// path's own segments, which matters at thousands of columns a tick. A path
// of one point gives none.
struct TraceSegment {
    TracePoint from;
    TracePoint to;
    bool operator==(const TraceSegment&) const = default;
};
void buildTraceSegments(const std::vector<TracePoint>& points, std::vector<TraceSegment>& segments);
