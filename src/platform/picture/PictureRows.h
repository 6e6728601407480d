#pragma once
// A picture's pixels read a row at a time, and the piece of it that one
// draw needs made from those rows: only the source rectangle that reaches
// the visible destination, averaged down by whole factors as it is read
// when that rectangle would be too large to hold decoded.

#include "platform/picture/DrawBudget.h"

#include <QImage>
#include <QRect>

#include <functional>

namespace sld {

// Writes pixels [x0, x1) of row y (top row 0) as opaque 32-bit pixels.
using TRowReader = std::function<void(int y, QRgb* out, int x0, int x1)>;

// The rows of an image decoded whole: Indexed8, RGB32 or ARGB32 (any other
// format must be converted first).
TRowReader ImageRows(const QImage& image);

// The Format_RGB32 image of source rectangle S, each kx x ky block of it
// averaged into one pixel (blocks at the right and bottom edge may be
// smaller). Charges budget with S's pixels and holds the result's bytes in
// held. Throws PictureError when its memory cannot be had.
QImage ReadPiece(const TRowReader& rows, const QRect& S, int kx, int ky, TDrawBudget& budget,
                 TDrawBudget::THeld& held);

// The part of dest (the painter's logical coordinates) that can show: what
// lies on the painter's device and inside its clip.
QRect VisiblePart(const QPainter& painter, const QRect& dest);

// A null image is an allocation that failed: PictureError with what.
void RequireImage(const QImage& image, const char* what);

} // namespace sld
