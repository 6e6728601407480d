// Pens, brushes and the raster operation of the emulated device context,
// and the one place that puts a mapped path on the painter.

#include "platform/metafile/GdiCanvas.h"
#include "platform/picture/PictureRows.h"
#include "platform/metafile/GdiDetail.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>

namespace sld {

using namespace gdi;

namespace {

Qt::BrushStyle HatchStyle(std::uint32_t hatch)
{
    switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::VerPattern;
    case 2: return Qt::FDiagPattern;   // "\\\\", downward left to right
    case 3: return Qt::BDiagPattern;   // "////", upward left to right
    case 4: return Qt::CrossPattern;
    case 5: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

} // namespace

// ---- pens and brushes -----------------------------------------------------

QPen GdiCanvas::destPen() const
{
    const GdiPen& pen = m_st.pen;
    const std::uint32_t style = pen.style & kPsStyleMask;
    if (style == kPsNull)
        return Qt::NoPen;
    const QTransform t = logicalToDest();
    const double scale = QLineF(t.map(QPointF(0, 0)), t.map(QPointF(1, 0))).length();
    // A pen many times wider than the destination paints no more of it
    // than a narrower one would, only slower.
    const double widest = 4 * std::max(m_dev.dest.width(), m_dev.dest.height()) + 64;
    const double width = std::clamp(pen.width * scale, 1.0, widest);
    // A pen of width 0, or one that maps to about a pixel, is GDI's cosmetic
    // pen; any other width scales with the mapping.
    const bool thin = width <= 1.5;
    const bool geometric = pen.style & kPsGeometric;
    QPen q(ToQColor(resolveColor(pen.color)));
    q.setWidthF(thin ? 1.0 : width);
    q.setCosmetic(false);
    if (thin) {
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
    } else {
        switch (pen.style & kPsEndCapMask) {
        case kPsEndCapSquare: q.setCapStyle(Qt::SquareCap); break;
        case kPsEndCapFlat: q.setCapStyle(Qt::FlatCap); break;
        default: q.setCapStyle(Qt::RoundCap); break;
        }
        switch (pen.style & kPsJoinMask) {
        case kPsJoinBevel: q.setJoinStyle(Qt::BevelJoin); break;
        case kPsJoinMiter: q.setJoinStyle(Qt::MiterJoin); break;
        default: q.setJoinStyle(Qt::RoundJoin); break;
        }
        q.setMiterLimit(m_st.miterLimit);
    }
    // Styled lines. A pen of the old kind keeps its style only while it is
    // at most one logical unit wide, with GDI's dash lengths in pixels;
    // wider, GDI draws it solid. Extended geometric pens keep their style,
    // the dashes growing with the width.
    QVector<qreal> dashes;
    if (geometric || pen.width <= 1) {
        switch (style) {
        case kPsDash: dashes = {18, 6}; break;
        case kPsDot: dashes = {3, 3}; break;
        case kPsDashDot: dashes = {9, 6, 3, 6}; break;
        case kPsDashDotDot: dashes = {9, 3, 3, 3, 3, 3}; break;
        case kPsAlternate: dashes = {1, 1}; break;
        case kPsUserStyle:
            for (double d : pen.userDashes)
                dashes.push_back(std::max(0.1, d * scale / q.widthF()));
            if (dashes.size() % 2 == 1)
                dashes.push_back(dashes.back());
            break;
        default: break;
        }
        if (style != kPsUserStyle)
            for (qreal& d : dashes)
                d = geometric && !thin ? d / 3 : d / q.widthF();
    }
    if (!dashes.isEmpty() && dashes.size() <= 32)
        q.setDashPattern(dashes);
    return q;
}

QBrush GdiCanvas::destBrush() const
{
    const GdiBrush& b = m_st.brush;
    switch (b.style) {
    case kBsNull: return Qt::NoBrush;
    case kBsHatched:
        if (b.hatch <= 5)
            return QBrush(ToQColor(resolveColor(b.color)), HatchStyle(b.hatch));
        return QBrush(ToQColor(resolveColor(b.color)));
    case kBsPattern:
    case kBsDibPattern:
    case kBsDibPatternPt: {
        if (b.pattern.isNull())
            return QBrush(ToQColor(resolveColor(b.color)));
        // A brush pattern repeats; more than a corner of a huge one is
        // never needed to show it.
        QImage img = b.pattern.width() > 256 || b.pattern.height() > 256
                         ? b.pattern.copy(0, 0, std::min(256, b.pattern.width()), std::min(256, b.pattern.height()))
                         : b.pattern;
        RequireImage(img, "a brush pattern");
        if (b.monochrome) {
            // A monochrome pattern takes the text colour for its 0 (black)
            // bits and the background colour for its 1 (white) bits.
            img = img.convertToFormat(QImage::Format_RGB32);
            RequireImage(img, "a brush pattern");
            const QRgb fg = ToQColor(resolveColor(m_st.textColor)).rgb();
            const QRgb bg = ToQColor(resolveColor(m_st.bkColor)).rgb();
            for (int y = 0; y < img.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    line[x] = qGray(line[x]) < 128 ? fg : bg;
            }
        }
        QBrush q(img);
        q.setTransform(QTransform::fromTranslate(m_dev.dest.left(), m_dev.dest.top()));
        return q;
    }
    default: return QBrush(ToQColor(resolveColor(b.color)));
    }
}

bool GdiCanvas::prepareRop2()
{
    if (m_st.rop2 == 11)   // R2_NOP
        return false;
    m_p.setCompositionMode(Rop2Mode(m_st.rop2));
    return true;
}

// ---- drawing --------------------------------------------------------------

void GdiCanvas::drawDest(const QPainterPath& destPath, bool fill, bool stroke)
{
    if (!SaneExtent(destPath.controlPointRect()))
        return;
    applyClip();
    if (!prepareRop2())
        return;
    m_p.setRenderHint(QPainter::Antialiasing, false);
    m_p.setBackgroundMode(m_st.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    m_p.setBackground(ToQColor(resolveColor(m_st.bkColor)));
    QPainterPath path = destPath;
    path.setFillRule(m_st.winding ? Qt::WindingFill : Qt::OddEvenFill);
    QPen pen = stroke ? destPen() : QPen(Qt::NoPen);
    QBrush brush = fill ? destBrush() : QBrush(Qt::NoBrush);
    // A filled shape costs the area it covers, a line about its length
    // times its width (never more than its box).
    if (fill)
        chargePaint(destPath.controlPointRect());
    else if (pen.style() != Qt::NoPen)
        chargeStroke(destPath, pen.widthF());
    if (m_st.rop2 == 1 || m_st.rop2 == 16) {
        const QColor c = m_st.rop2 == 1 ? Qt::black : Qt::white;
        if (pen.style() != Qt::NoPen)
            pen.setColor(c);
        if (brush.style() != Qt::NoBrush)
            brush = QBrush(c);
    }
    if (Rop2Mode(m_st.rop2) != QPainter::CompositionMode_SourceOver && pen.style() != Qt::NoPen &&
        brush.style() != Qt::NoBrush) {
        // A mixing raster operation must touch each pixel once: GDI fills
        // inside the border and then draws the border.
        // Qt's region scan loses its edge table, and answers an empty
        // region, for polygons taller than about 100000 pixels. Nothing
        // outside the destination is drawn anyway, so the regions are built
        // from the parts of the shape and its border that can show.
        const double pad = pen.widthF() + 2;
        QPainterPath area;
        area.addRect(m_dev.dest.adjusted(-pad, -pad, pad, pad));
        const QPainterPath shape = path.intersected(area);
        const QPainterPath border = QPainterPathStroker(pen).createStroke(path).intersected(area);
        const QRegion inner = QRegion(shape.toFillPolygon().toPolygon(), shape.fillRule()) -
                              QRegion(border.toFillPolygon().toPolygon(), Qt::WindingFill);
        m_p.save();
        m_p.setClipRegion(inner, Qt::IntersectClip);
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(brush);
        m_p.drawPath(path);
        m_p.restore();
        brush = Qt::NoBrush;
    }
    m_p.setPen(pen);
    m_p.setBrush(brush);
    m_p.drawPath(path);
    m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace sld
