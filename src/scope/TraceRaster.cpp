#include "scope/TraceRaster.h"

#include <algorithm>
#include <cstdlib>

TraceRaster::TraceRaster(PixelCanvas canvas, PixelClip clip, int pen, std::uint32_t colour, int scale)
    : canvas_(canvas), colour_(colour), scale_(std::max(1, scale)) {
    const int width = std::max(1, pen);
    pen_ = width * scale_;
    // An odd pen has its centre pixel on the point; an even one reaches one
    // pixel further left and up than right and down.
    reach_ = scale_ * (width % 2 == 0 ? width / 2 : (width - 1) / 2);
    clip_.left = std::max(0, clip.left * scale_);
    clip_.top = std::max(0, clip.top * scale_);
    clip_.right = std::min(canvas.width, clip.right * scale_);
    clip_.bottom = std::min(canvas.height, clip.bottom * scale_);
}

void TraceRaster::drawSegments(const std::vector<TraceSegment>& segments) {
    const int columns = std::max(0, clip_.right - clip_.left);
    spanTop_.assign(static_cast<std::size_t>(columns), 0);
    spanBottom_.assign(static_cast<std::size_t>(columns), 0);
    for (const TraceSegment& segment : segments)
        drawSegment(segment.from, segment.to);
    fillPendingSpans();
}

void TraceRaster::fillRect(int left, int top, int right, int bottom) {
    left = std::max(left, clip_.left);
    top = std::max(top, clip_.top);
    right = std::min(right, clip_.right);
    bottom = std::min(bottom, clip_.bottom);
    if (left >= right || top >= bottom)
        return;
    // Each pixel column gathers the rows it is to fill; a span that neither
    // overlaps nor touches what the column holds fills the held one first.
    for (int x = left; x < right; ++x) {
        const auto i = static_cast<std::size_t>(x - clip_.left);
        int& heldTop = spanTop_[i];
        int& heldBottom = spanBottom_[i];
        if (heldTop == heldBottom) {
            heldTop = top;
            heldBottom = bottom;
        } else if (top <= heldBottom && bottom >= heldTop) {
            heldTop = std::min(heldTop, top);
            heldBottom = std::max(heldBottom, bottom);
        } else {
            fillColumn(x, heldTop, heldBottom);
            heldTop = top;
            heldBottom = bottom;
        }
    }
}

void TraceRaster::fillColumn(int x, int top, int bottom) {
    std::uint32_t* pixel = canvas_.pixels + static_cast<std::ptrdiff_t>(top) * canvas_.stride + x;
    for (int y = top; y < bottom; ++y, pixel += canvas_.stride)
        *pixel = colour_;
}

void TraceRaster::fillPendingSpans() {
    // Column after column: the rows of neighbouring columns share cache
    // lines, which stay loaded while a column is filled.
    for (std::size_t i = 0; i < spanTop_.size(); ++i)
        if (spanTop_[i] < spanBottom_[i])
            fillColumn(clip_.left + static_cast<int>(i), spanTop_[i], spanBottom_[i]);
}

void TraceRaster::drawSegment(TracePoint from, TracePoint to) {
    // Scaled, a pixel of the picture becomes a square of scale pixels with
    // the point at its top-left corner.
    const int x0 = from.x * scale_;
    const int y0 = from.y * scale_;
    const int x1 = to.x * scale_;
    const int y1 = to.y * scale_;
    const int reach = reach_;
    if (x0 == x1) {
        fillRect(x0 - reach, std::min(y0, y1) - reach, x0 - reach + pen_, std::max(y0, y1) - reach + pen_);
        return;
    }
    if (y0 == y1) {
        fillRect(std::min(x0, x1) - reach, y0 - reach, std::max(x0, x1) - reach + pen_, y0 - reach + pen_);
        return;
    }
    // Bresenham from `from` to `to`, both ends included; the points of a run
    // along one column (steep line) or one row (shallow line) are filled as
    // one rectangle with the pen instead of a square each.
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    const bool steep = -dy > dx;
    int error = dx + dy;
    int x = x0;
    int y = y0;
    int runX = x;
    int runY = y;
    const auto flush = [&](int lastX, int lastY) {
        fillRect(std::min(runX, lastX) - reach, std::min(runY, lastY) - reach, std::max(runX, lastX) - reach + pen_,
                 std::max(runY, lastY) - reach + pen_);
    };
    while (true) {
        if (x == x1 && y == y1) {
            flush(x, y);
            return;
        }
        const int twice = 2 * error;
        int nextX = x;
        int nextY = y;
        if (twice >= dy) {
            error += dy;
            nextX += sx;
        }
        if (twice <= dx) {
            error += dx;
            nextY += sy;
        }
        // A run ends where the line leaves its column (steep) or row.
        if (steep ? nextX != runX : nextY != runY) {
            flush(x, y);
            runX = nextX;
            runY = nextY;
        }
        x = nextX;
        y = nextY;
    }
}
