#include "demo/FrameGeometry.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// One edge value in pixels, evaluated left to right in extended precision as
// the layouts were computed, and then stored as a double: that store is part
// of the result, since it can move a value onto or off a half.
double EdgeValue(std::int32_t v, bool pixels, bool reference, std::int32_t reference_extent,
                 std::int32_t extent, std::int32_t ppi)
{
    long double x;
    if (pixels)
        x = static_cast<long double>(v) / 1000.0L * ppi / 96.0L;
    else if (reference)
        x = static_cast<long double>(v) / 100000.0L * ppi / 96.0L * reference_extent;
    else
        x = static_cast<long double>(v) / 100000.0L * extent;
    return static_cast<double>(x);
}

std::int32_t RoundHalfEven(long double x)
{
    // The default floating-point environment rounds to nearest, halves to
    // even, which is the rounding the layouts expect; make sure of it.
    const int saved = std::fegetround();
    if (saved != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    long double r = std::nearbyint(x);
    if (saved != FE_TONEAREST)
        std::fesetround(saved);
    constexpr long double lo = std::numeric_limits<std::int32_t>::min();
    constexpr long double hi = std::numeric_limits<std::int32_t>::max();
    if (!(r >= lo)) // also catches NaN
        return std::numeric_limits<std::int32_t>::min();
    if (r > hi)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

} // namespace

namespace sld {

std::int32_t ResolveCoordinate(std::int32_t Extent, double X)
{
    if (X >= 0)
        return RoundHalfEven(X);
    return RoundHalfEven(static_cast<long double>(Extent) + X);
}

TPixelRect ResolveFrameRect(const TFrameRect& Rect, TFrameUnits Units, std::int32_t Width,
                            std::int32_t Height, std::int32_t PixelsPerInch)
{
    const bool hp = Units & fuHorzPixels;
    const bool hr = Units & fuHorzReference;
    const bool vp = Units & fuVertPixels;
    const bool vr = Units & fuVertReference;
    auto horz = [&](std::int32_t v) {
        return ResolveCoordinate(Width, EdgeValue(v, hp, hr, 1024, Width, PixelsPerInch));
    };
    auto vert = [&](std::int32_t v) {
        return ResolveCoordinate(Height, EdgeValue(v, vp, vr, 768, Height, PixelsPerInch));
    };
    TPixelRect r;
    r.Left = horz(Rect.Left);
    r.Top = vert(Rect.Top);
    r.Right = horz(Rect.Right);
    r.Bottom = vert(Rect.Bottom);
    return r;
}

TPixelRect ResolveFrameRect(const TDemoFrameDef& Def, std::int32_t Width, std::int32_t Height,
                            std::int32_t PixelsPerInch)
{
    return ResolveFrameRect(Def.FRect, Def.FUnits, Width, Height, PixelsPerInch);
}

} // namespace sld
