// The trace pen's pixels: whatever runs and spans the raster joins, the lines
// cover exactly what a square pen stamped on every point of each one-pixel
// line covers, inside the clip, at any scale.
#include "scope/TraceRaster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kPaper = 0xFFFFFFFF;
constexpr std::uint32_t kInk = 0xFF0000FF;

// Rows lie back to back, so pixel (x, y) is at y * width + x, the index the code below uses.
// canvas() passes a raw pointer into the vector, so the picture must outlive any canvas taken from
// it.
struct Picture {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), kPaper) {}
    PixelCanvas canvas() { return {pixels.data(), width, width, height}; }
};

// Bresenham's points, the pen stamped on each: the plain way to draw it.
void stampLine(Picture& picture, PixelClip clip, int pen, int scale, TracePoint from, TracePoint to) {
    const int width = pen * scale;
    // How far the pen reaches up and left of its point. At scale 1, pen 2 covers y - 1 to y and
    // pen 3 covers y - 1 to y + 1; at scale 2, pen 2 covers y - 2 to y + 1.
    const int reach = scale * (pen % 2 == 0 ? pen / 2 : (pen - 1) / 2);
    int x = from.x * scale, y = from.y * scale;
    const int x1 = to.x * scale, y1 = to.y * scale;
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    // dy is negative, so one error term serves both axes. From (0, 0) to (3, 1) it starts at 3 - 1
    // = 2 and the points are (0, 0), (1, 0), (2, 1), (3, 1).
    int error = dx + dy;
    while (true) {
        // The clip includes its left and top edges and excludes its right and bottom ones. Its
        // left and top must not be negative, as they are the only lower bounds on the pixel index.
        for (int py = y - reach; py < y - reach + width; ++py)
            for (int px = x - reach; px < x - reach + width; ++px)
                if (px >= clip.left * scale && px < clip.right * scale && py >= clip.top * scale &&
                    py < clip.bottom * scale && px < picture.width && py < picture.height)
                    picture.pixels[static_cast<std::size_t>(py * picture.width + px)] = kInk;
        // Tested after stamping, so a segment of zero length still leaves one pen mark.
        if (x == x1 && y == y1)
            return;
        // Both tests need the error from before this step, so it is doubled once, ahead of the
        // changes.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

TEST(TraceRaster, CoversWhatThePenStampedOnEveryPointCovers) {
    std::mt19937 random(3);
    const PixelClip clip{4, 6, 90, 70};
    for (int scale : {1, 2})
        for (int pen : {2, 3}) {
            // The points range past all four sides of the clip, so lines enter, leave and miss it.
            std::uniform_int_distribution<int> x(0, 100), y(0, 80), step(-2, 2), kind(0, 3);
            std::vector<TraceSegment> segments;
            TracePoint at{50, 40};
            for (int i = 0; i < 400; ++i) {
                TracePoint next = at;
                switch (kind(random)) {
                case 0:
                    next = {x(random), y(random)};
                    break; // anywhere, also beyond the clip
                case 1:
                    next.y = y(random);
                    break; // a column's extent
                case 2:
                    next = {at.x + 1, y(random)};
                    break; // into the next column
                default:
                    next = {at.x + step(random), at.y + step(random)}; // short, also a point
                }
                segments.push_back({at, next});
                // Each segment starts where the last one ended, as in a trace, which gives the
                // raster runs to join.
                at = next;
            }
            Picture raster(110 * scale, 90 * scale);
            Picture plain(110 * scale, 90 * scale);
            // All segments go in at once here but one by one into the plain picture. With a single
            // ink, order and overlap cannot change the result.
            TraceRaster(raster.canvas(), clip, pen, kInk, scale).drawSegments(segments);
            for (const TraceSegment& segment : segments)
                stampLine(plain, clip, pen, scale, segment.from, segment.to);
            ASSERT_EQ(raster.pixels, plain.pixels) << "pen " << pen << " scale " << scale;
        }
}

TEST(TraceRaster, PenWidthsAcrossAHorizontalLine) {
    for (const auto& [pen, rows] :
         {std::pair{2, std::vector<int>{19, 20}}, std::pair{3, std::vector<int>{19, 20, 21}}}) {
        Picture picture(40, 40);
        // Column 10 is well inside 5 to 30, so the line's ends play no part in the rows counted.
        TraceRaster(picture.canvas(), {0, 0, 40, 40}, pen, kInk).drawSegments({{{5, 20}, {30, 20}}});
        std::vector<int> inked;
        for (int y = 0; y < 40; ++y)
            if (picture.pixels[static_cast<std::size_t>(y * 40 + 10)] == kInk)
                inked.push_back(y);
        EXPECT_EQ(inked, rows) << "pen " << pen;
    }
}

} // namespace
