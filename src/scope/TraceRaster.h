// Drawing of trace lines straight into 32-bit pixels: each line is a one-pixel
// line swept by a square pen, a vertical one filled as a rectangle. A day's
// recording on the slowest sweep is some two thousand long lines per trace,
// which a general stroker needs tens of milliseconds for; here they cost the
// pixels they cover.
#pragma once

#include "scope/TraceGeometry.h"

#include <cstdint>
#include <vector>

struct PixelCanvas {
    std::uint32_t* pixels = nullptr;
    int stride = 0; // pixels from one row to the next
    int width = 0;
    int height = 0;
};

struct PixelClip {
    int left = 0;
    int top = 0;
    int right = 0;  // exclusive
    int bottom = 0; // exclusive
};

class TraceRaster {
public:
    // `pen` pixels wide (a square of pen x pen pixels, its centre pixel at
    // the line for an odd width, left of and above it for an even one), in
    // `colour` (0xAARRGGBB as the canvas holds it). Coordinates are scaled by
    // `scale` (2 for a picture twice the size), the pen with them.
    TraceRaster(PixelCanvas canvas, PixelClip clip, int pen, std::uint32_t colour, int scale = 1);

    void drawSegments(const std::vector<TraceSegment>& segments);

private:
    void drawSegment(TracePoint from, TracePoint to);
    void fillColumn(int x, int top, int bottom); // scaled, exclusive bottom
    void fillPendingSpans();
    void fillRect(int left, int top, int right, int bottom); // exclusive right and bottom, scaled
    void stamp(int x, int y);                                // the pen at a scaled point

    PixelCanvas canvas_;
    PixelClip clip_;
    int pen_;   // scaled
    int reach_; // scaled pixels of the pen left of and above the point
    std::uint32_t colour_;
    int scale_;
    // Per pixel column of the clip: the rows gathered for it, [top, bottom).
    std::vector<int> spanTop_;
    std::vector<int> spanBottom_;
};
