#pragma once
// Where a slide's clip panel goes: at the clip's natural size (never fitted
// to its frame), centred on the anchor point that the item's alignment bits
// pick inside its item rectangle, the way a picture is anchored. A clip
// larger than its frame reaches past it. Used by the player window for
// PnlAVI and by sldtool render for the clip's opening picture.

#include "demo/FrameGeometry.h"

#include <cstdint>

class QImage;
class QPainter;

namespace sld {

// The panel's place in work-bitmap (= window client) coordinates.
struct TClipPanel {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool operator==(const TClipPanel&) const = default;
};

// The panel for a clip whose display rectangle the media player gives as
// (DrLeft, DrTop, DrRight, DrBottom) (all 0 when no clip is open): its size
// is the rectangle's extent, whatever the order of its edges; its centre
// sits on AnchorPoint(R, Flags, width, height).
TClipPanel PlaceClipPanel(const TPixelRect& R, std::uint32_t Flags, std::int32_t DrLeft,
                          std::int32_t DrTop, std::int32_t DrRight, std::int32_t DrBottom);

// Paints Picture at the panel's top-left corner, unclipped by the item's
// frame, as the panel lies over the slide. The panel itself is white, so a
// picture smaller than the panel leaves white around its right and bottom.
void PaintClipPanel(QPainter& Canvas, const TClipPanel& Panel, const QImage& Picture);

} // namespace sld
