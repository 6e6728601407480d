#pragma once
// Helpers shared by the files of the emulated device context.

#include <QPainter>
#include <QRectF>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace sld::gdi {

// Deeper SaveDC nesting than this is not met in real pictures; the bound
// keeps a hostile file from growing the stack without end.
constexpr std::size_t kMaxDcDepth = 256;
// Geometry reaching further than this from the destination is not drawn:
// it cannot be a real picture and would only make the rasteriser slow.
constexpr double kMaxDestCoord = 1e6;

inline bool Finite(double v) { return std::isfinite(v); }

inline bool SaneExtent(const QRectF& r)
{
    return Finite(r.left()) && Finite(r.top()) && Finite(r.right()) && Finite(r.bottom()) &&
           std::abs(r.left()) < kMaxDestCoord && std::abs(r.right()) < kMaxDestCoord &&
           std::abs(r.top()) < kMaxDestCoord && std::abs(r.bottom()) < kMaxDestCoord;
}

// The composition mode of a binary raster operation (R2_*); the copy,
// black, white and no-op ones draw over.
QPainter::CompositionMode Rop2Mode(int rop2);

} // namespace sld::gdi
