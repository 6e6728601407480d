#pragma once
// Where a picture goes inside its item rectangle: the anchor point by the
// item's alignment bits, the fitting that only ever shrinks a picture and
// keeps its aspect, and the tiling from the rectangle's top-left corner.

#include "demo/DemoComponent.h"
#include "demo/FrameGeometry.h"

#include <cstdint>

class QPainter;
class QRect;

namespace sld {

class TDrawBudget;
class TGraphic;

struct TPixelPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const TPixelPoint&) const = default;
};

// The point on which a W x H box is centred inside R by the alignment bits
// of Flags (div truncating toward zero, as the layouts were made).
TPixelPoint AnchorPoint(const TPixelRect& R, std::uint32_t Flags, std::int32_t W, std::int32_t H);

// The destination of a W x H picture fitted into R: shrunk to fit (integer
// products, rounded half to even), never enlarged, placed on AnchorPoint.
// An odd size gives a destination one pixel smaller than the fitted size.
TPixelRect FitPicture(const TPixelRect& R, std::uint32_t Flags, std::int32_t W, std::int32_t H);

// Repeats G at its natural size from R's top-left corner: across to R's
// right edge with TileHorz, down to its bottom with dfTileVert, else once in
// that direction. Tiles wholly outside Visible (the painter's surface) are
// not drawn; what reaches past R is cut by the caller's clip. Where several
// tiles show, G is drawn once into a tile picture (held against Budget)
// and that picture is repeated: a metafile is played once, not per tile.
// The budget's picture cache, if it has one, keeps the tile for the next
// slide.
void TileGraphic(QPainter& Canvas, const TGraphic& G, const TPixelRect& R, std::uint32_t Flags,
                 const TPixelRect& Visible, TDrawBudget& Budget);

// Fits G into R by FitPicture and draws it stretched into the destination,
// or tiles it when Flags has a tiling bit.
void DrawPicture(QPainter& Canvas, const TGraphic& G, const TPixelRect& R, std::uint32_t Flags,
                 const TPixelRect& Visible, TDrawBudget& Budget);

QRect ToQRect(const TPixelRect& r);

} // namespace sld
