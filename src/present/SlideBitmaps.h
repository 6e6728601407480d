#pragma once
// The two slide bitmaps (the one a slide is composed on and the one the
// window shows) and the background laid on the first before any item.

#include <QImage>
#include <QSize>

namespace sld {

class TDrawBudget;
class TDrawBudget;
class TGraphic;

// The screen's native pixel format for a screen of that many bits per pixel,
// so that copying a slide to the window needs no conversion.
QImage::Format ScreenPixelFormat(int BitsPerPixel);

// Both bitmaps exist at Size afterwards: one of another size is replaced by
// a new one (whose contents are undefined until drawn; here black), one of
// the right size is kept as it is.
void EnsureBitmaps(QImage& ScreenBitmap, QImage& WorkBitmap, QSize Size, QImage::Format Format);

// With more than 8 bits per pixel and a background picture: the picture
// tiled across and down the whole bitmap from its top-left corner.
// Otherwise white, with a one-pixel black line along the top and left edges
// (a rectangle one pixel larger than the bitmap drawn with the default pen).
// The picture's drawing is the slide's, charged to its Budget.
void PaintBackground(QImage& WorkBitmap, const TGraphic* Background, int BitsPerPixel,
                     TDrawBudget& Budget);

} // namespace sld
