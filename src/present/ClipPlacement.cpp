/*
 * Works out where a clip's panel lies and paints its picture there. PlaceClipPanel does the
 * arithmetic in one pixel unit, and PlaceClipControl wraps it with a conversion to device pixels
 * and back.
 */
#include "present/ClipPlacement.h"

#include "present/PictureLayout.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sld {

namespace {

// |b - a| without overflow, held at the 32-bit range.
std::int32_t Extent(std::int32_t a, std::int32_t b)
{
    // Widening first keeps the subtraction exact: edges 100 and 20 give 80, and the two ends of
    // the 32-bit range give 4294967295, which the next line cuts to 2147483647.
    const std::int64_t d = std::llabs(std::int64_t(b) - std::int64_t(a));
    return std::int32_t(std::min<std::int64_t>(d, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t Clamp32(std::int64_t v)
{
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

} // namespace

TClipPanel PlaceClipPanel(const TPixelRect& R, std::uint32_t Flags, std::int32_t DrLeft,
                          std::int32_t DrTop, std::int32_t DrRight, std::int32_t DrBottom)
{
    TClipPanel panel;
    panel.Width = Extent(DrLeft, DrRight);
    panel.Height = Extent(DrTop, DrBottom);
    const TPixelPoint p = AnchorPoint(R, Flags, panel.Width, panel.Height);
    // Halving drops the remainder, so a width of 5 puts 2 pixels left of the anchor and 3 from it
    // onwards.
    panel.Left = Clamp32(std::int64_t(p.X) - panel.Width / 2);
    panel.Top = Clamp32(std::int64_t(p.Y) - panel.Height / 2);
    return panel;
}

TClipPanel PlaceClipControl(const TPixelRect& R, std::uint32_t Flags, std::int32_t DrLeft,
                            std::int32_t DrTop, std::int32_t DrRight, std::int32_t DrBottom,
                            double Ratio)
{
    const auto device = [Ratio](std::int32_t v) { return Clamp32(std::llround(v * Ratio)); };
    const auto logical = [Ratio](std::int32_t v) { return Clamp32(std::llround(v / Ratio)); };
    const TClipPanel onBitmap =
        PlaceClipPanel(R, Flags, device(DrLeft), device(DrTop), device(DrRight), device(DrBottom));
    // At Ratio 1.5 a 320 by 240 clip is placed as 480 by 360; an anchor at (500, 300) gives (260,
    // 120), which becomes (173, 80), with the size still 320 by 240.
    return TClipPanel{logical(onBitmap.Left), logical(onBitmap.Top), Extent(DrLeft, DrRight),
                      Extent(DrTop, DrBottom)};
}

void PaintClipPanel(QPainter& Canvas, const TClipPanel& Panel, const QImage& Picture)
{
    if (Panel.Width <= 0 || Panel.Height <= 0)
        return;
    const QRect area(Panel.Left, Panel.Top, Panel.Width, Panel.Height);
    Canvas.save();
    // This replaces the clip the painter had until restore(), and cuts a picture larger than the
    // panel at its edges.
    Canvas.setClipRect(area);
    Canvas.fillRect(area, Qt::white);
    if (!Picture.isNull())
        Canvas.drawImage(area.topLeft(), Picture);
    Canvas.restore();
}

} // namespace sld
