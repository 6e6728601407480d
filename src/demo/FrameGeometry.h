#pragma once
// Turns a frame definition's rectangle, stored in screen-independent frame
// units, into pixels of the surface a slide is composed on. The arithmetic is
// the 80-bit extended arithmetic the presentations were laid out with, so
// every edge lands on the same pixel as it always did.

#include <cstdint>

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

// The bits of a frame definition's units set, one pair per axis. Without a
// bit on an axis its values are hundred-thousandths of the drawing area.
enum TFrameUnitBits : std::uint32_t {
    fuHorzPixelsBit = 1u << 0,    // thousandths of a 96-dpi pixel
    fuHorzReferenceBit = 1u << 1, // hundred-thousandths of 1024 reference pixels
    fuVertPixelsBit = 1u << 2,
    fuVertReferenceBit = 1u << 3,
};

// The stored edges of a frame, in frame units.
struct TFrameUnitsRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 100000;
    std::int32_t Bottom = 100000;
};

class TDemoFrameDef;

// x >= 0 is measured from the near edge, x < 0 back from the far edge at
// Extent; halves go to the even neighbour. Results beyond the 32-bit range
// are held at its ends.
std::int32_t ResolveCoordinate(std::int32_t Extent, double X);

// The frame's rectangle in pixels of a Width x Height surface on a screen of
// PixelsPerInch logical dots per inch; neither reordered nor clipped.
TPixelRect ResolveFrameRect(const TFrameUnitsRect& Rect, std::uint32_t Units,
                            std::int32_t Width, std::int32_t Height,
                            std::int32_t PixelsPerInch);
