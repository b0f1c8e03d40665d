// The seven 24 x 16 pictures of the device tree, in image-list order, drawn
// by code on a transparent ground.
#pragma once

#include <QPixmap>

enum class TreeImage {
    RedLamp = 0,    // device not connected
    GreenLamp = 1,  // device connected (link state 1)
    YellowLamp = 2, // unused, keeps the later indexes
    Plug = 3,       // connection
    ThreeLamps = 4, // state
    Sheets = 5,     // parameter sets and groups
    Chart = 6,      // oscilloscope
};

inline constexpr int kTreeImageCount = 7;
inline constexpr int kTreeImageWidth = 24;
inline constexpr int kTreeImageHeight = 16;

QPixmap treeImage(TreeImage image);
