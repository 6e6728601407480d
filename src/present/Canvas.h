#pragma once
// The work bitmap's canvas as the composition sees it: a painter on the
// bitmap plus the font state the old canvas kept between drawing calls (the
// last font name, size and character set stay until a text item sets them).

#include <QFont>
#include <QPainter>

#include <string>

namespace sld {

constexpr int DEFAULT_CHARSET = 1;

struct TCanvasFont {
    std::string Name = "MS Sans Serif"; // 8-bit (ANSI) face name
    int Size = 8;                       // points
    int Charset = DEFAULT_CHARSET;      // kept as a number; selects nothing here
};

struct TCanvas {
    QPainter& Painter;
    TCanvasFont& Font;
    int PixelsPerInch = 96;  // the screen's logical dots per inch

    // The font to draw with: the face at its point size for PixelsPerInch
    // (rounded as MulDiv rounds), in the canvas's default text colour.
    QFont MakeFont() const;
};

} // namespace sld
