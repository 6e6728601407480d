#pragma once
// Turns a frame definition's rectangle, stored in screen-independent frame
// units, into pixels of the surface a slide is composed on. The arithmetic is
// the 80-bit extended arithmetic the presentations were laid out with, so
// every edge lands on the same pixel as it always did.

#include "demo/DemoFrameDef.h"

#include <cstdint>

namespace sld {

// A rectangle of pixel coordinates: Right and Bottom are the first column and
// row outside it, as with the old GDI rectangles.
struct TPixelRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    std::int32_t Width() const { return Right - Left; }
    std::int32_t Height() const { return Bottom - Top; }
    bool operator==(const TPixelRect&) const = default;
};

// x >= 0 is measured from the near edge, x < 0 back from the far edge at
// Extent; halves go to the even neighbour. Results beyond the 32-bit range
// are held at its ends.
std::int32_t ResolveCoordinate(std::int32_t Extent, double X);

// The frame's rectangle in pixels of a Width x Height surface on a screen of
// PixelsPerInch logical dots per inch; neither reordered nor clipped.
TPixelRect ResolveFrameRect(const TFrameRect& Rect, TFrameUnits Units, std::int32_t Width,
                            std::int32_t Height, std::int32_t PixelsPerInch);
// The same for a frame definition's FRect and FUnits.
TPixelRect ResolveFrameRect(const TDemoFrameDef& Def, std::int32_t Width, std::int32_t Height,
                            std::int32_t PixelsPerInch);

} // namespace sld
