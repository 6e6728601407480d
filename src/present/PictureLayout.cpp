#include "present/PictureLayout.h"

#include "platform/picture/DrawBudget.h"
#include "platform/picture/Graphic.h"
#include "platform/picture/PictureCache.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <string>

namespace sld {

namespace {

// Round(a * b / c) with the integer product and the division in floating
// point, halves to even as the old runtime's Round did.
std::int32_t ScaledRound(std::int64_t a, std::int64_t b, std::int64_t c)
{
    const double q = static_cast<double>(a * b) / static_cast<double>(c);
    const double r = std::nearbyint(q);
    if (!(r > -2147483648.0))
        return INT32_MIN;
    if (r > 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(r);
}

} // namespace

TPixelPoint AnchorPoint(const TPixelRect& R, std::uint32_t Flags, std::int32_t W, std::int32_t H)
{
    // 64-bit sums: a frame resolved far off the surface must not overflow.
    auto mid = [](std::int64_t a, std::int64_t b) { return static_cast<std::int32_t>((a + b) / 2); };
    TPixelPoint p{mid(R.Left, R.Right), mid(R.Top, R.Bottom)};
    if (Flags & dfAlignLeft)
        p.X = static_cast<std::int32_t>(std::int64_t(R.Left) + W / 2);
    if (Flags & dfAlignRight)
        p.X = static_cast<std::int32_t>(std::int64_t(R.Right) - W / 2);
    if (Flags & dfAlignTop)
        p.Y = static_cast<std::int32_t>(std::int64_t(R.Top) + H / 2);
    if (Flags & dfAlignBottom)
        p.Y = static_cast<std::int32_t>(std::int64_t(R.Bottom) - H / 2);
    return p;
}

TPixelRect FitPicture(const TPixelRect& R, std::uint32_t Flags, std::int32_t W, std::int32_t H)
{
    const std::int32_t rw = R.Width();
    const std::int32_t rh = R.Height();
    if (W > rw) {
        H = W == 0 ? 0 : ScaledRound(H, rw, W);
        W = rw;
    }
    if (H > rh) {
        W = H == 0 ? 0 : ScaledRound(W, rh, H);
        H = rh;
    }
    const TPixelPoint p = AnchorPoint(R, Flags, W, H);
    return TPixelRect{p.X - W / 2, p.Y - H / 2, p.X + W / 2, p.Y + H / 2};
}

QRect ToQRect(const TPixelRect& r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void TileGraphic(QPainter& Canvas, const TGraphic& G, const TPixelRect& R, std::uint32_t Flags,
                 const TPixelRect& Visible, TDrawBudget& Budget)
{
    const std::int64_t w = G.Width();
    const std::int64_t h = G.Height();
    if (w <= 0 || h <= 0)
        return;
    const std::int64_t xEnd = (Flags & dfTileHorz) ? R.Right : R.Left + w;
    const std::int64_t yEnd = (Flags & dfTileVert) ? R.Bottom : R.Top + h;
    // Only the tiles that touch the visible surface: a frame far larger than
    // the screen costs no more than the screen.
    auto firstStep = [](std::int64_t start, std::int64_t step, std::int64_t visibleStart) {
        if (visibleStart <= start)
            return std::int64_t(0);
        return (visibleStart - start) / step;
    };
    const std::int64_t x0 = R.Left + firstStep(R.Left, w, Visible.Left) * w;
    const std::int64_t y0 = R.Top + firstStep(R.Top, h, Visible.Top) * h;
    const std::int64_t xLimit = std::min<std::int64_t>(xEnd, Visible.Right);
    const std::int64_t yLimit = std::min<std::int64_t>(yEnd, Visible.Bottom);
    if (x0 >= xLimit || y0 >= yLimit)
        return;
    const std::int64_t across = (xLimit - x0 + w - 1) / w;
    const std::int64_t down = (yLimit - y0 + h - 1) / h;
    const std::uint64_t tileBytes = std::uint64_t(w) * std::uint64_t(h) * 4;
    // A picture that combines with what lies beneath it (a metafile ANDing a
    // scanned page onto the white slide) is only itself where it is drawn:
    // a few copies are played in place, each charged to the budget, and
    // only a multitude is drawn once, on nothing, and repeated.
    constexpr std::int64_t kTilesPlayedInPlace = 16;
    if (G.CombinesWithWhatIsBeneath() && across * down <= kTilesPlayedInPlace) {
        for (std::int64_t y = y0; y < yLimit; y += h)
            for (std::int64_t x = x0; x < xLimit; x += w)
                G.Draw(Canvas, static_cast<int>(x), static_cast<int>(y), Budget);
        return;
    }
    TPictureCache* cache = Budget.Cache();
    QImage tile = cache ? cache->Find(G.Serial(), QSize(int(w), int(h))) : QImage();
    // One tile alone is drawn in place, unless the cache can keep it for
    // the slides after (a background the size of the screen).
    const bool keep = cache && G.Serial() != 0 && tileBytes <= cache->Cap() / 2;
    if (tile.isNull() && (across * down > 1 || keep) && Budget.MayHold(tileBytes)) {
        const TDrawBudget::THeld held = Budget.Hold(tileBytes);
        tile = QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
        if (tile.isNull())
            throw PictureError("No memory for a tile of " + std::to_string(w) + " x " + std::to_string(h));
        tile.fill(Qt::transparent);
        {
            QPainter p(&tile);
            G.StretchDraw(p, QRect(0, 0, int(w), int(h)), Budget);
        }
        if (cache)
            cache->Keep(G.Serial(), tile.size(), tile);
    }
    if (!tile.isNull()) {
        // Drawn once, repeated by a brush whose pattern starts at R's
        // corner: whole-pixel steps, so every tile is the same pixels.
        Canvas.save();
        Canvas.setBrushOrigin(QPointF(double(R.Left), double(R.Top)));
        Canvas.fillRect(QRect(int(x0), int(y0), int(std::min<std::int64_t>(across * w, INT32_MAX)),
                              int(std::min<std::int64_t>(down * h, INT32_MAX))) &
                            ToQRect(Visible),
                        QBrush(tile));
        Canvas.restore();
        return;
    }
    for (std::int64_t y = y0; y < yLimit; y += h)
        for (std::int64_t x = x0; x < xLimit; x += w)
            G.Draw(Canvas, static_cast<int>(x), static_cast<int>(y), Budget);
}

void DrawPicture(QPainter& Canvas, const TGraphic& G, const TPixelRect& R, std::uint32_t Flags,
                 const TPixelRect& Visible, TDrawBudget& Budget)
{
    if (Flags & (dfTileHorz | dfTileVert)) {
        TileGraphic(Canvas, G, R, Flags, Visible, Budget);
        return;
    }
    const TPixelRect dest = FitPicture(R, Flags, G.Width(), G.Height());
    if (dest.Width() <= 0 || dest.Height() <= 0)
        return;
    G.StretchDraw(Canvas, ToQRect(dest), Budget);
}

} // namespace sld
