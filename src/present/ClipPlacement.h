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

// The panel as the player window's control on a screen with Ratio device
// pixels to a logical pixel. R is in the work bitmap's pixels, which are
// device pixels; the display rectangle is the clip's natural size in
// logical pixels, as the media player gives it. The place is worked out in
// device pixels as PlaceClipPanel does, then brought to the nearest logical
// pixel; the size stays the clip's natural size in logical pixels, as every
// control keeps its size on a scaled screen.
TClipPanel PlaceClipControl(const TPixelRect& R, std::uint32_t Flags, std::int32_t DrLeft,
                            std::int32_t DrTop, std::int32_t DrRight, std::int32_t DrBottom,
                            double Ratio);

// Paints Picture at the panel's top-left corner, unclipped by the item's
// frame, as the panel lies over the slide. The panel itself is white, so a
// picture smaller than the panel leaves white around its right and bottom.
void PaintClipPanel(QPainter& Canvas, const TClipPanel& Panel, const QImage& Picture);

} // namespace sld
