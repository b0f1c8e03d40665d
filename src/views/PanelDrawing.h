// Drawing helpers shared by the panels: fonts asked for by face with a
// fallback, text placed by its top-left corner, and filled rectangles with
// exclusive right and bottom edges.
#pragma once

#include <QFont>
#include <QString>

#include <cstdint>
#include <string>

class QPainter;

inline constexpr const char* kPanelFontFace = "MS Sans Serif";

// Colours the panels share, as 0x00BBGGRR.
inline constexpr std::uint32_t kPanelWhite = 0xFFFFFF;
inline constexpr std::uint32_t kHeadingColour = 0x7F0000; // RGB(0, 0, 127)

// A text of the core (UTF-8) as a QString.
inline QString qtText(const std::string& utf8) { return QString::fromStdString(utf8); }

// `face` with a character cell `pixelHeight` pixels high; when the face is not
// installed Qt falls back to a face of similar metrics (with fixedPitch: DejaVu
// Sans Mono, Liberation Mono, Noto Sans Mono) or the system's sans-serif face
// (monospace with fixedPitch).
QFont makePanelFont(int pixelHeight, int weight = 400, const char* face = kPanelFontFace, bool fixedPitch = false);

// Text with its top-left corner at (x, y) in the painter's current pen colour.
// Opaque fills the text's cell with `background` first, as text output does
// by default on a device context.
void drawTextAt(QPainter& dc, int x, int y, const QString& text);
void drawOpaqueTextAt(QPainter& dc, int x, int y, const QString& text, std::uint32_t background);

// The rectangle from (left, top) to (right, bottom), right and bottom not
// included, filled with `fill` and outlined with the painter's current pen.
void drawFilledRect(QPainter& dc, int left, int top, int right, int bottom, std::uint32_t fill);

// The heading bar of a panel: a bar (0, 0)-(width, 20) in `barColour` and
// `text` at (8, 2) in white on `textBackground`.
void drawHeadingBar(QPainter& dc, int width, const QFont& font, const QString& text, std::uint32_t barColour,
                    std::uint32_t textBackground);
