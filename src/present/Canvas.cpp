#include "present/Canvas.h"

#include <algorithm>
#include <cstdlib>

namespace sld {

namespace {

// MulDiv: a * b / c rounded half away from zero, in 64 bits.
long long MulDivRound(long long a, long long b, long long c)
{
    const long long n = a * b;
    const long long q = (std::llabs(n) + c / 2) / c;
    return n < 0 ? -q : q;
}

} // namespace

QFont TCanvas::MakeFont() const
{
    QFont f(QString::fromStdString(Font.Name));
    // A point size from a file can be anything: hold the pixel size to what
    // a screen can show rather than let it ask for huge glyph caches.
    const long long px = MulDivRound(std::llabs(static_cast<long long>(Font.Size)), PixelsPerInch, 72);
    f.setPixelSize(static_cast<int>(std::clamp<long long>(px, 1, 4096)));
    return f;
}

} // namespace sld
