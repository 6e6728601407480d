// Bit-block transfers of the emulated device context: a DIB stretched into
// a logical rectangle with a raster operation, or a rectangle filled by the
// brush alone for the pattern operations.

#include "platform/metafile/GdiCanvas.h"
#include "platform/picture/PictureRows.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace sld {

namespace {

// Ternary raster operations the pictures use.
constexpr std::uint32_t kSrcCopy = 0x00CC0020, kSrcPaint = 0x00EE0086, kSrcAnd = 0x008800C6,
                        kSrcInvert = 0x00660046, kSrcErase = 0x00440328, kNotSrcCopy = 0x00330008,
                        kNotSrcErase = 0x001100A6, kMergePaint = 0x00BB0226, kPatCopy = 0x00F00021,
                        kPatInvert = 0x005A0049, kDstInvert = 0x00550009, kBlackness = 0x00000042,
                        kWhiteness = 0x00FF0062, kNop = 0x00AA0029;

// The source pixels of whole (image pixels) that a blit onto pixels shows
// in visible, and the destination rectangle they cover exactly: the same
// mapping as the whole blit, cut down. False when nothing shows.
bool VisibleSource(const QRectF& pixels, const QRectF& visible, const QRect& whole, bool mirrorX,
                   bool mirrorY, QRect& from, QRectF& onto)
{
    const QRectF shown = pixels & visible;
    if (shown.isEmpty() || whole.isEmpty())
        return false;
    const double fx = whole.width() / pixels.width(), fy = whole.height() / pixels.height();
    // Offsets from the destination edge the source starts at.
    auto span = [](double d0, double d1, double lo, double hi, double f, bool mirror, int n) {
        double a = (lo - d0) * f, b = (hi - d0) * f;
        if (mirror) {
            a = (d1 - hi) * f;
            b = (d1 - lo) * f;
        }
        const int first = std::clamp(int(std::floor(a)), 0, n);
        const int last = std::clamp(int(std::ceil(b)), 0, n);
        return std::pair<int, int>(first, last);
    };
    const auto [x0, x1] = span(pixels.left(), pixels.right(), shown.left(), shown.right(), fx, mirrorX, whole.width());
    const auto [y0, y1] = span(pixels.top(), pixels.bottom(), shown.top(), shown.bottom(), fy, mirrorY, whole.height());
    if (x1 <= x0 || y1 <= y0)
        return false;
    from = QRect(whole.left() + x0, whole.top() + y0, x1 - x0, y1 - y0);
    const double left = mirrorX ? pixels.right() - x1 / fx : pixels.left() + x0 / fx;
    const double top = mirrorY ? pixels.bottom() - y1 / fy : pixels.top() + y0 / fy;
    onto = QRectF(left, top, (x1 - x0) / fx, (y1 - y0) / fy);
    return true;
}

} // namespace

void GdiCanvas::blit(const QRectF& dest, const QImage& image, const QRectF& src, std::uint32_t rop,
                     const BlitBlend& blend)
{
    const QTransform t = logicalToDest();
    const QRectF d = t.mapRect(dest);
    if (!(d.width() > 0) || !(d.height() > 0) || std::abs(d.left()) > 1e6 || std::abs(d.top()) > 1e6 ||
        d.width() > 1e6 || d.height() > 1e6 || rop == kNop)
        return;
    applyClip();
    m_p.setRenderHint(QPainter::Antialiasing, false);
    // GDI's default stretch modes pick pixels; only HALFTONE blends them.
    m_p.setRenderHint(QPainter::SmoothPixmapTransform, m_st.stretchHalftone);

    // Whole destination pixels; operations without a source fill them with
    // a brush or a fixed colour.
    const QRectF pixels(std::round(d.left()), std::round(d.top()),
                        std::round(d.right()) - std::round(d.left()),
                        std::round(d.bottom()) - std::round(d.top()));
    chargePaint(pixels);
    switch (rop) {
    case kBlackness:
    case kWhiteness:
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_p.fillRect(pixels, rop == kBlackness ? Qt::black : Qt::white);
        return;
    case kDstInvert:
        m_p.setCompositionMode(QPainter::RasterOp_NotDestination);
        m_p.fillRect(pixels, Qt::black);
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    case kPatCopy:
    case kPatInvert:
        m_p.setCompositionMode(rop == kPatCopy ? QPainter::CompositionMode_SourceOver
                                               : QPainter::RasterOp_SourceXorDestination);
        m_p.setBackgroundMode(m_st.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
        m_p.setBackground(ToQColor(resolveColor(m_st.bkColor)));
        m_p.fillRect(pixels, destBrush());
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    default:
        break;
    }
    if (image.isNull())
        return;
    QRectF s = src.normalized().intersected(QRectF(image.rect()));
    if (s.isEmpty())
        return;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
    case kSrcPaint: mode = QPainter::RasterOp_SourceOrDestination; break;
    case kSrcAnd: mode = QPainter::RasterOp_SourceAndDestination; break;
    case kSrcInvert: mode = QPainter::RasterOp_SourceXorDestination; break;
    case kSrcErase: mode = QPainter::RasterOp_SourceAndNotDestination; break;
    case kNotSrcCopy: mode = QPainter::RasterOp_NotSource; break;
    case kNotSrcErase: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case kMergePaint: mode = QPainter::RasterOp_NotSourceOrDestination; break;
    default: break;   // SRCCOPY and the rarer ones are drawn as a copy
    }
    // A negative extent in the record mirrors the picture.
    const QPointF a = t.map(dest.topLeft()), b = t.map(dest.bottomRight());
    const bool mirrorX = (b.x() < a.x()) != (src.width() < 0);
    const bool mirrorY = (b.y() < a.y()) != (src.height() < 0);
    const bool alpha = blend.perPixelAlpha || blend.transparent;
    // Only the source pixels that land on the visible destination are
    // converted: a picture stretched far past the surface costs no more
    // than the surface.
    const QRect whole = s.toAlignedRect();
    QRect from;
    QRectF onto;
    if (!VisibleSource(pixels, m_visible, whole, mirrorX, mirrorY, from, onto))
        return;
    m_budget.Paint(std::uint64_t(from.width()) * std::uint64_t(from.height()));
    QImage part = image.copy(from);
    RequireImage(part, "a metafile's bitmap");
    part = part.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    RequireImage(part, "a metafile's bitmap");
    if (blend.transparent) {
        // TransparentBlt: pixels of the key colour are left out.
        const QRgb key = ToQColor(resolveColor(*blend.transparent)).rgb() & 0xFFFFFF;
        for (int y = 0; y < part.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key)
                    line[x] = 0;
        }
    }
    if (mirrorX || mirrorY) {
        part = part.mirrored(mirrorX, mirrorY);
        RequireImage(part, "a metafile's bitmap");
    }
    if (alpha)
        mode = QPainter::CompositionMode_SourceOver;
    m_p.setOpacity(std::clamp(blend.opacity, 0.0, 1.0));
    m_p.setCompositionMode(mode);
    m_p.drawImage(onto, part);
    m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p.setOpacity(1);
}

} // namespace sld
