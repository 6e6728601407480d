#pragma once
// Our stand-in for the Win32 DrawText routine: one line-breaking and drawing
// rule shared by the dialogs' measuring and the slides' plain-text output, so
// what is measured is exactly what is drawn.
//
// Lines are broken between words where a word would pass the right edge; CR,
// LF and CR LF break lines; a word wider than the width is not split (drawn,
// it is cut at the rectangle's edge); lines follow each other from the top at
// the font's line height (ascent + descent); with DT_EXPANDTABS tab stops lie
// every 8 average character widths. Without DT_NOPREFIX, "&x" shows x
// underlined and "&&" shows "&".

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class QPaintDevice;

namespace sld {

// The flags keep DrawText's values, so callers can combine them as before.
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;

// DrawText with DT_CALCRECT on a rectangle from (0, 0) whose right edge is
// maxWidth: the result's width is that of the widest line, its height that of
// all lines together. An empty text gives width 0 and height 0, or one line's
// height with DT_SINGLELINE. The metrics are those of `font` on `device`
// (nullptr: the screen).
QRect DrawTextCalc(const QFont& font, const QString& text, int maxWidth, unsigned flags,
                   const QPaintDevice* device = nullptr);

// Draws `text` into `rect` with the painter's font and pen, clipped to rect;
// only the glyphs are painted (transparent background). The painter's state
// is left as it was.
void DrawTextDraw(QPainter& painter, const QRect& rect, const QString& text, unsigned flags);

} // namespace sld
