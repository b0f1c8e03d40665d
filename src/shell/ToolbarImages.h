// The 16 x 15 pictures of the six toolbar buttons, drawn by code.
#pragma once

#include <QPixmap>

inline constexpr int kToolbarImageWidth = 16;
inline constexpr int kToolbarImageHeight = 15;

// The picture of device command `id` (32771..32776); empty for other ids.
QPixmap toolbarImage(int id);
