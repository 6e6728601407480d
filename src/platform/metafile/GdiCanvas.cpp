#include "platform/metafile/GdiCanvas.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace sld {

namespace {

// Deeper SaveDC nesting than this is not met in real pictures; the bound
// keeps a hostile file from growing the stack without end.
constexpr std::size_t kMaxDcDepth = 256;
// Geometry reaching further than this from the destination is not drawn:
// it cannot be a real picture and would only make the rasteriser slow.
constexpr double kMaxDestCoord = 1e6;

bool Finite(double v) { return std::isfinite(v); }

bool SaneExtent(const QRectF& r)
{
    return Finite(r.left()) && Finite(r.top()) && Finite(r.right()) && Finite(r.bottom()) &&
           std::abs(r.left()) < kMaxDestCoord && std::abs(r.right()) < kMaxDestCoord &&
           std::abs(r.top()) < kMaxDestCoord && std::abs(r.bottom()) < kMaxDestCoord;
}

QPainter::CompositionMode Rop2Mode(int rop2)
{
    switch (rop2) {
    case 2: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 3: return QPainter::RasterOp_NotSourceAndDestination;
    case 4: return QPainter::RasterOp_NotSource;
    case 5: return QPainter::RasterOp_SourceAndNotDestination;
    case 6: return QPainter::RasterOp_NotDestination;
    case 7: return QPainter::RasterOp_SourceXorDestination;
    case 8: return QPainter::RasterOp_NotSourceOrNotDestination;
    case 9: return QPainter::RasterOp_SourceAndDestination;
    case 10: return QPainter::RasterOp_NotSourceXorDestination;
    case 12: return QPainter::RasterOp_NotSourceOrDestination;
    case 14: return QPainter::RasterOp_SourceOrNotDestination;
    case 15: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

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

GdiBrush SolidBrush(std::uint32_t color)
{
    GdiBrush b;
    b.color = color;
    return b;
}

} // namespace

QColor ToQColor(std::uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

GdiCanvas::GdiCanvas(QPainter& painter, const Device& device, const GdiDcState& initial)
    : m_p(painter), m_dev(device), m_st(initial)
{
    m_destRegion = QRegion(device.dest.toAlignedRect());
    m_p.save();
}

GdiCanvas::~GdiCanvas()
{
    m_p.restore();
}

std::uint32_t GdiCanvas::resolveColor(std::uint32_t c) const
{
    // 0x01: index into the selected palette; 0x02: an RGB matched in it,
    // which on a true-colour device is the RGB itself.
    if ((c >> 24) == 0x01) {
        const std::uint32_t index = c & 0xFFFF;
        if (m_st.palette && index < m_st.palette->entries.size())
            return m_st.palette->entries[index] & 0xFFFFFF;
        return 0;
    }
    return c & 0xFFFFFF;
}

const std::vector<std::uint32_t>* GdiCanvas::dibPalette(std::uint32_t usage) const
{
    // GDI's default palette: the twenty static system colours, as COLORREFs.
    static const std::vector<std::uint32_t> kDefault = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
        0xC0C0C0, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF,
        0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    if (usage != 1)
        return nullptr;
    return m_st.palette ? &m_st.palette->entries : &kDefault;
}

// ---- DC stack -------------------------------------------------------------

void GdiCanvas::saveDc()
{
    if (m_stack.size() < kMaxDcDepth)
        m_stack.push_back(m_st);
    else
        m_stack.back() = m_st;   // FIXME: deeper saves overwrite the innermost one
}

void GdiCanvas::restoreDc(int level)
{
    // Negative: relative to the innermost save; positive: an absolute level.
    std::size_t target;
    if (level < 0) {
        if (std::size_t(-std::int64_t(level)) > m_stack.size())
            return;
        target = m_stack.size() - std::size_t(-std::int64_t(level));
    } else {
        if (level == 0 || std::size_t(level) > m_stack.size())
            return;
        target = std::size_t(level) - 1;
    }
    m_st = m_stack[target];
    m_stack.resize(target);
    m_clipDirty = true;
}

// ---- objects --------------------------------------------------------------

void GdiCanvas::createObjectLowest(GdiObject obj)
{
    for (auto& slot : m_objects) {
        if (!slot) {
            slot = std::move(obj);
            return;
        }
    }
    if (m_objects.size() < m_tableLimit)
        m_objects.emplace_back(std::move(obj));
}

void GdiCanvas::createObjectAt(std::uint32_t index, GdiObject obj)
{
    if (index >= m_tableLimit)
        return;
    if (index >= m_objects.size())
        m_objects.resize(index + 1);
    m_objects[index] = std::move(obj);
}

void GdiCanvas::selectObject(std::uint32_t index)
{
    if (index >= m_objects.size() || !m_objects[index])
        return;
    const GdiObject& o = *m_objects[index];
    if (auto* pen = std::get_if<GdiPen>(&o))
        m_st.pen = *pen;
    else if (auto* brush = std::get_if<GdiBrush>(&o))
        m_st.brush = *brush;
    else if (auto* font = std::get_if<GdiFont>(&o))
        m_st.font = *font;
    else if (auto* pal = std::get_if<GdiPalette>(&o))
        m_st.palette = *pal;
    else if (auto* rgn = std::get_if<GdiRegion>(&o))
        selectClipLogicalRegion(rgn->region);
}

void GdiCanvas::selectStockObject(std::uint32_t stock)
{
    switch (stock) {
    case 0: m_st.brush = SolidBrush(0xFFFFFF); break;
    case 1: m_st.brush = SolidBrush(0xC0C0C0); break;
    case 2: m_st.brush = SolidBrush(0x808080); break;
    case 3: m_st.brush = SolidBrush(0x404040); break;
    case 4: m_st.brush = SolidBrush(0x000000); break;
    case 5: m_st.brush = GdiBrush{kBsNull, 0, 0, {}, false}; break;
    case 6: m_st.pen = GdiPen{kPsSolid, 0, 0xFFFFFF, {}}; break;
    case 7: m_st.pen = GdiPen{kPsSolid, 0, 0x000000, {}}; break;
    case 8: m_st.pen = GdiPen{kPsNull, 0, 0, {}}; break;
    case 10: case 11: case 16: m_st.font = GdiFont{}; m_st.font.face = "Courier New"; break;
    case 12: case 13: case 14: case 17: m_st.font = GdiFont{}; m_st.font.face = "Arial"; break;
    case 15: m_st.palette.reset(); break;
    default: break;
    }
}

const GdiObject* GdiCanvas::object(std::uint32_t index) const
{
    if (index >= m_objects.size() || !m_objects[index])
        return nullptr;
    return &*m_objects[index];
}

void GdiCanvas::deleteObject(std::uint32_t index)
{
    if (index < m_objects.size())
        m_objects[index].reset();
}

void GdiCanvas::setPaletteEntries(std::uint32_t index, std::uint32_t start,
                                  std::span<const std::uint32_t> entries)
{
    if (index >= m_objects.size() || !m_objects[index])
        return;
    auto* pal = std::get_if<GdiPalette>(&*m_objects[index]);
    if (!pal || start > pal->entries.size())
        return;
    for (std::size_t i = 0; i < entries.size() && start + i < pal->entries.size(); ++i)
        pal->entries[start + i] = entries[i];
}

// ---- mapping --------------------------------------------------------------

void GdiCanvas::setMapMode(int mode)
{
    if (mode < kMmText || mode > kMmAnisotropic)
        return;
    m_st.mapMode = mode;
}

void GdiCanvas::setWindowExt(QSizeF s)
{
    if (s.width() == 0 || s.height() == 0 || !Finite(s.width()) || !Finite(s.height()))
        return;
    if (m_st.mapMode == kMmIsotropic || m_st.mapMode == kMmAnisotropic)
        m_st.windowExt = s;
}

void GdiCanvas::setViewportExt(QSizeF s)
{
    if (s.width() == 0 || s.height() == 0 || !Finite(s.width()) || !Finite(s.height()))
        return;
    if (m_st.mapMode == kMmIsotropic || m_st.mapMode == kMmAnisotropic)
        m_st.viewportExt = s;
}

void GdiCanvas::scaleWindowExt(double xn, double xd, double yn, double yd)
{
    if (xd == 0 || yd == 0)
        return;
    setWindowExt(QSizeF(m_st.windowExt.width() * xn / xd, m_st.windowExt.height() * yn / yd));
}

void GdiCanvas::scaleViewportExt(double xn, double xd, double yn, double yd)
{
    if (xd == 0 || yd == 0)
        return;
    setViewportExt(QSizeF(m_st.viewportExt.width() * xn / xd, m_st.viewportExt.height() * yn / yd));
}

void GdiCanvas::modifyWorld(const QTransform& t, int mode)
{
    switch (mode) {
    case 1: m_st.world = QTransform(); break;           // MWT_IDENTITY
    case 2: m_st.world = t * m_st.world; break;         // MWT_LEFTMULTIPLY
    case 3: m_st.world = m_st.world * t; break;         // MWT_RIGHTMULTIPLY
    case 4: m_st.world = t; break;                      // MWT_SET
    default: break;
    }
}

QTransform GdiCanvas::logicalToDest() const
{
    double sx = 1, sy = 1;
    // Millimetres per logical unit of the metric modes; y grows upwards.
    double mm = 0;
    switch (m_st.mapMode) {
    case kMmLoMetric: mm = 0.1; break;
    case kMmHiMetric: mm = 0.01; break;
    case kMmLoEnglish: mm = 0.254; break;
    case kMmHiEnglish: mm = 0.0254; break;
    case kMmTwips: mm = 25.4 / 1440; break;
    case kMmIsotropic:
    case kMmAnisotropic:
        sx = m_st.viewportExt.width() / m_st.windowExt.width();
        sy = m_st.viewportExt.height() / m_st.windowExt.height();
        if (m_st.mapMode == kMmIsotropic) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
        break;
    default: break;
    }
    if (mm > 0) {
        sx = mm * m_dev.pixelsPerMmX;
        sy = -mm * m_dev.pixelsPerMmY;
    }
    QTransform page(sx, 0, 0, sy, m_st.viewportOrg.x() - m_st.windowOrg.x() * sx,
                    m_st.viewportOrg.y() - m_st.windowOrg.y() * sy);
    return m_st.world * page * m_dev.toDest;
}

bool GdiCanvas::axisAligned() const
{
    const QTransform t = logicalToDest();
    return t.m12() == 0 && t.m21() == 0 && t.isAffine();
}

QPointF GdiCanvas::currentDest() const
{
    return logicalToDest().map(m_st.position);
}

// ---- clipping -------------------------------------------------------------

QRegion GdiCanvas::destRectRegion(const QRectF& logical) const
{
    const QTransform t = logicalToDest();
    if (!axisAligned()) {
        const QPolygonF poly = t.map(QPolygonF(logical.normalized()));
        if (!SaneExtent(poly.boundingRect()))
            return {};
        return QRegion(poly.toPolygon());
    }
    const QRectF r = t.mapRect(logical.normalized());
    if (!SaneExtent(r))
        return {};
    // A clip rectangle includes its left and top edges, not its right and
    // bottom ones.
    const int l = int(std::lround(r.left())), tp = int(std::lround(r.top()));
    const int rr = int(std::lround(r.right())), b = int(std::lround(r.bottom()));
    if (rr <= l || b <= tp)
        return {};
    return QRegion(l, tp, rr - l, b - tp);
}

void GdiCanvas::intersectClipRect(const QRectF& r)
{
    const QRegion base = m_st.clip.value_or(m_destRegion);
    m_st.clip = base.intersected(destRectRegion(r));
    m_clipDirty = true;
}

void GdiCanvas::excludeClipRect(const QRectF& r)
{
    const QRegion base = m_st.clip.value_or(m_destRegion);
    m_st.clip = base.subtracted(destRectRegion(r));
    m_clipDirty = true;
}

void GdiCanvas::offsetClip(QPointF logicalDelta)
{
    if (!m_st.clip)
        return;
    const QTransform t = logicalToDest();
    const QPointF d = t.map(logicalDelta) - t.map(QPointF(0, 0));
    if (!Finite(d.x()) || !Finite(d.y()) || std::abs(d.x()) > kMaxDestCoord ||
        std::abs(d.y()) > kMaxDestCoord)
        return;
    m_st.clip->translate(int(std::lround(d.x())), int(std::lround(d.y())));
    m_clipDirty = true;
}

void GdiCanvas::selectClipRegion(const std::optional<QRegion>& deviceRegion, int mode)
{
    // RGN_COPY (5) without a region goes back to no clipping.
    if (!deviceRegion) {
        if (mode == 5)
            m_st.clip.reset();
        m_clipDirty = true;
        return;
    }
    const QRegion mapped = toDestRegion(*deviceRegion, true);
    const QRegion base = m_st.clip.value_or(m_destRegion);
    switch (mode) {
    case 1: m_st.clip = base.intersected(mapped); break;   // RGN_AND
    case 2: m_st.clip = base.united(mapped); break;        // RGN_OR
    case 3: m_st.clip = base.xored(mapped); break;         // RGN_XOR
    case 4: m_st.clip = base.subtracted(mapped); break;    // RGN_DIFF
    case 5: m_st.clip = mapped; break;                     // RGN_COPY
    default: break;
    }
    m_clipDirty = true;
}

QRegion GdiCanvas::toDestRegion(const QRegion& region, bool deviceUnits) const
{
    QRegion mapped;
    int n = 0;
    for (const QRect& r : region) {
        if (++n > 10000)
            break;   // more rectangles than any picture's region has
        if (!deviceUnits) {
            mapped += destRectRegion(QRectF(r));
            continue;
        }
        const QRectF d = m_dev.toDest.mapRect(QRectF(r));
        if (!SaneExtent(d))
            continue;
        const int l = int(std::lround(d.left())), t = int(std::lround(d.top()));
        const int rr = int(std::lround(d.right())), b = int(std::lround(d.bottom()));
        if (rr > l && b > t)
            mapped += QRect(l, t, rr - l, b - t);
    }
    return mapped;
}

void GdiCanvas::selectClipLogicalRegion(const std::optional<QRegion>& logicalRegion)
{
    if (!logicalRegion)
        m_st.clip.reset();
    else
        m_st.clip = toDestRegion(*logicalRegion, false);
    m_clipDirty = true;
}

void GdiCanvas::selectClipPath(int mode)
{
    if (!m_havePath)
        return;
    if (!SaneExtent(m_path.boundingRect()))
        return;
    const QRegion r(m_path.toFillPolygon().toPolygon(), m_st.winding ? Qt::WindingFill : Qt::OddEvenFill);
    const QRegion base = m_st.clip.value_or(m_destRegion);
    switch (mode) {
    case 1: m_st.clip = base.intersected(r); break;
    case 2: m_st.clip = base.united(r); break;
    case 3: m_st.clip = base.xored(r); break;
    case 4: m_st.clip = base.subtracted(r); break;
    case 5: m_st.clip = r; break;
    default: break;
    }
    m_havePath = false;
    m_path = QPainterPath();
    m_clipDirty = true;
}

void GdiCanvas::applyClip()
{
    if (!m_clipDirty)
        return;
    // Back to the caller's own clip, then narrow it to the picture's.
    m_p.restore();
    m_p.save();
    m_p.setClipRegion(m_st.clip ? m_st.clip->intersected(m_destRegion) : m_destRegion,
                      Qt::IntersectClip);
    m_clipDirty = false;
}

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
        if (b.monochrome) {
            // A monochrome pattern takes the text colour for its 0 (black)
            // bits and the background colour for its 1 (white) bits.
            img = img.convertToFormat(QImage::Format_RGB32);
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
        const QPainterPath border = QPainterPathStroker(pen).createStroke(path);
        const QRegion inner = QRegion(path.toFillPolygon().toPolygon(), path.fillRule()) -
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

void GdiCanvas::addToPathOrDraw(const QPainterPath& logical, bool close, bool fill, bool stroke)
{
    QPainterPath dest = logicalToDest().map(logical);
    if (close)
        dest.closeSubpath();
    if (m_inPath) {
        m_path.addPath(dest);
        m_havePath = true;
        return;
    }
    drawDest(dest, fill, stroke);
}

void GdiCanvas::moveTo(QPointF p)
{
    m_st.position = p;
    if (m_inPath) {
        m_path.moveTo(logicalToDest().map(p));
        m_havePath = true;
    }
}

void GdiCanvas::lineTo(QPointF p)
{
    const QTransform t = logicalToDest();
    if (m_inPath) {
        if (m_path.elementCount() == 0)
            m_path.moveTo(t.map(m_st.position));
        m_path.lineTo(t.map(p));
        m_havePath = true;
    } else {
        QPainterPath path(t.map(m_st.position));
        path.lineTo(t.map(p));
        drawDest(path, false, true);
    }
    m_st.position = p;
}

void GdiCanvas::polyline(const QPolygonF& pts)
{
    if (pts.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(pts);
    addToPathOrDraw(path, false, false, true);
}

void GdiCanvas::polylineTo(const QPolygonF& pts)
{
    if (pts.isEmpty())
        return;
    const QTransform t = logicalToDest();
    if (m_inPath) {
        if (m_path.elementCount() == 0)
            m_path.moveTo(t.map(m_st.position));
        for (const QPointF& p : pts)
            m_path.lineTo(t.map(p));
        m_havePath = true;
    } else {
        QPolygonF all;
        all << m_st.position << pts;
        QPainterPath path;
        path.addPolygon(t.map(all));
        drawDest(path, false, true);
    }
    m_st.position = pts.back();
}

void GdiCanvas::polygon(const QPolygonF& pts)
{
    if (pts.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(pts);
    addToPathOrDraw(path, true, true, true);
}

void GdiCanvas::polyPolygon(const std::vector<QPolygonF>& polys)
{
    QPainterPath path;
    for (const QPolygonF& poly : polys) {
        if (poly.size() < 2)
            continue;
        path.addPolygon(poly);
        path.closeSubpath();
    }
    addToPathOrDraw(path, false, true, true);
}

void GdiCanvas::polyPolyline(const std::vector<QPolygonF>& polys)
{
    QPainterPath path;
    for (const QPolygonF& poly : polys)
        if (poly.size() >= 2)
            path.addPolygon(poly);
    addToPathOrDraw(path, false, false, true);
}

void GdiCanvas::polyBezier(const QPolygonF& pts)
{
    if (pts.size() < 4 || (pts.size() - 1) % 3 != 0)
        return;
    QPainterPath path(pts[0]);
    for (qsizetype i = 1; i + 2 < pts.size(); i += 3)
        path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    addToPathOrDraw(path, false, false, true);
}

void GdiCanvas::polyBezierTo(const QPolygonF& pts)
{
    if (pts.size() < 3 || pts.size() % 3 != 0)
        return;
    const QTransform t = logicalToDest();
    QPainterPath seg(t.map(m_st.position));
    for (qsizetype i = 0; i + 2 < pts.size(); i += 3)
        seg.cubicTo(t.map(pts[i]), t.map(pts[i + 1]), t.map(pts[i + 2]));
    if (m_inPath) {
        if (m_path.elementCount() == 0)
            m_path.moveTo(t.map(m_st.position));
        for (qsizetype i = 0; i + 2 < pts.size(); i += 3)
            m_path.cubicTo(t.map(pts[i]), t.map(pts[i + 1]), t.map(pts[i + 2]));
        m_havePath = true;
    } else {
        drawDest(seg, false, true);
    }
    m_st.position = pts.back();
}

QRectF GdiCanvas::shapeRect(const QRectF& logical) const
{
    // GDI's shapes cover their left and top edges but stop one pixel short
    // of the right and bottom ones; an inside-frame pen stays within them.
    QRectF r = logicalToDest().mapRect(logical.normalized());
    r.setRight(r.right() - 1);
    r.setBottom(r.bottom() - 1);
    if ((m_st.pen.style & kPsStyleMask) == kPsInsideFrame) {
        const double w = destPen().widthF();
        if (w > 1)
            r.adjust(w / 2 - 0.5, w / 2 - 0.5, -(w / 2 - 0.5), -(w / 2 - 0.5));
    }
    return r;
}

void GdiCanvas::rectangle(const QRectF& r)
{
    if (!axisAligned()) {
        QPainterPath path;
        path.addRect(r.normalized());
        addToPathOrDraw(path, true, true, true);
        return;
    }
    QPainterPath dest;
    dest.addRect(shapeRect(r));
    if (m_inPath) {
        m_path.addPath(dest);
        m_havePath = true;
    } else {
        drawDest(dest, true, true);
    }
}

void GdiCanvas::roundRect(const QRectF& r, QSizeF corner)
{
    if (!axisAligned()) {
        QPainterPath path;
        path.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
        addToPathOrDraw(path, true, true, true);
        return;
    }
    const QTransform t = logicalToDest();
    const double rx = std::abs(corner.width() * t.m11()) / 2;
    const double ry = std::abs(corner.height() * t.m22()) / 2;
    QPainterPath dest;
    dest.addRoundedRect(shapeRect(r), rx, ry);
    if (m_inPath) {
        m_path.addPath(dest);
        m_havePath = true;
    } else {
        drawDest(dest, true, true);
    }
}

void GdiCanvas::ellipse(const QRectF& r)
{
    if (!axisAligned()) {
        QPainterPath path;
        path.addEllipse(r.normalized());
        addToPathOrDraw(path, true, true, true);
        return;
    }
    QPainterPath dest;
    dest.addEllipse(shapeRect(r));
    if (m_inPath) {
        m_path.addPath(dest);
        m_havePath = true;
    } else {
        drawDest(dest, true, true);
    }
}

void GdiCanvas::arc(const QRectF& r, QPointF start, QPointF end, ArcKind kind)
{
    // Angles are taken in the destination, where GDI's counter-clockwise
    // default is the visual one.
    const QTransform t = logicalToDest();
    const QRectF box = axisAligned() ? shapeRect(r) : t.mapRect(r.normalized());
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QPointF c = box.center();
    auto angleOf = [&](QPointF logical) {
        const QPointF p = t.map(logical) - c;
        return qRadiansToDegrees(std::atan2(-p.y() / box.height(), p.x() / box.width()));
    };
    const double a1 = angleOf(start), a2 = angleOf(end);
    double sweep;
    if (!m_st.clockwise) {
        sweep = std::fmod(a2 - a1 + 720.0, 360.0);
        if (sweep == 0)
            sweep = 360;
    } else {
        sweep = -std::fmod(a1 - a2 + 720.0, 360.0);
        if (sweep == 0)
            sweep = -360;
    }
    QPainterPath dest;
    if (kind == ArcKind::Pie) {
        dest.moveTo(c);
        dest.arcTo(box, a1, sweep);
        dest.closeSubpath();
    } else {
        dest.arcMoveTo(box, a1);
        if (kind == ArcKind::ArcTo) {
            const QPointF arcStart = dest.currentPosition();
            dest = QPainterPath(currentDest());
            dest.lineTo(arcStart);
        }
        dest.arcTo(box, a1, sweep);
        if (kind == ArcKind::Chord)
            dest.closeSubpath();
    }
    if (kind == ArcKind::ArcTo) {
        // The current position moves to the arc's end.
        const QPointF endDest = dest.currentPosition();
        bool ok = false;
        const QTransform inv = t.inverted(&ok);
        if (ok)
            m_st.position = inv.map(endDest);
    }
    if (m_inPath) {
        m_path.addPath(dest);
        m_havePath = true;
        return;
    }
    const bool closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
    drawDest(dest, closed, true);
}

void GdiCanvas::setPixel(QPointF p, std::uint32_t color)
{
    const QPointF d = logicalToDest().map(p);
    if (!SaneExtent(QRectF(d, QSizeF(1, 1))))
        return;
    applyClip();
    m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p.fillRect(QRectF(std::floor(d.x()), std::floor(d.y()), 1, 1), ToQColor(resolveColor(color)));
}

void GdiCanvas::angleArc(QPointF centre, double radius, double startDeg, double sweepDeg)
{
    if (!std::isfinite(radius) || !std::isfinite(startDeg) || !std::isfinite(sweepDeg) ||
        std::abs(sweepDeg) > 36000)
        return;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath logical(m_st.position);
    QPainterPath arc;
    arc.arcMoveTo(box, startDeg);
    logical.lineTo(arc.currentPosition());
    logical.arcTo(box, startDeg, std::clamp(sweepDeg, -360.0, 360.0));
    m_st.position = logical.currentPosition();
    const QPainterPath dest = logicalToDest().map(logical);
    if (m_inPath) {
        m_path.addPath(dest);
        m_havePath = true;
    } else {
        drawDest(dest, false, true);
    }
}

void GdiCanvas::polyDraw(const QPolygonF& pts, std::span<const std::uint8_t> types)
{
    QPainterPath logical(m_st.position);
    QPointF start = m_st.position;
    for (qsizetype i = 0; i < pts.size() && std::size_t(i) < types.size(); ++i) {
        const std::uint8_t t = types[std::size_t(i)];
        switch (t & ~1) {
        case 6: logical.moveTo(pts[i]); start = pts[i]; break;
        case 2: logical.lineTo(pts[i]); break;
        case 4:
            if (i + 2 >= pts.size())
                return;   // a Bezier needs three points
            logical.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
            i += 2;
            break;
        default: return;  // not a point type: the record is not drawn
        }
        if (types[std::size_t(i)] & 1) {
            logical.closeSubpath();
            logical.moveTo(start);
        }
    }
    m_st.position = logical.currentPosition();
    const QPainterPath dest = logicalToDest().map(logical);
    if (m_inPath) {
        m_path.addPath(dest);
        m_havePath = true;
    } else {
        drawDest(dest, false, true);
    }
}

void GdiCanvas::fillRegion(const QRegion& region, bool deviceUnits, const std::optional<GdiBrush>& brush)
{
    QPainterPath dest;
    dest.addRegion(toDestRegion(region, deviceUnits));
    const GdiBrush saved = m_st.brush;
    if (brush)
        m_st.brush = *brush;
    drawDest(dest, true, false);
    m_st.brush = saved;
}

void GdiCanvas::invertRegion(const QRegion& region, bool deviceUnits)
{
    applyClip();
    m_p.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const QRect& r : toDestRegion(region, deviceUnits))
        m_p.fillRect(r, Qt::black);
    m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---- paths ----------------------------------------------------------------

void GdiCanvas::beginPath()
{
    m_inPath = true;
    m_havePath = false;
    m_path = QPainterPath();
}

void GdiCanvas::abortPath()
{
    m_inPath = false;
    m_havePath = false;
    m_path = QPainterPath();
}

void GdiCanvas::closeFigure()
{
    if (m_inPath)
        m_path.closeSubpath();
}

void GdiCanvas::fillPath()
{
    if (m_havePath && !m_inPath)
        drawDest(m_path, true, false);
    abortPath();
}

void GdiCanvas::strokePath()
{
    if (m_havePath && !m_inPath)
        drawDest(m_path, false, true);
    abortPath();
}

void GdiCanvas::strokeAndFillPath()
{
    if (m_havePath && !m_inPath)
        drawDest(m_path, true, true);
    abortPath();
}

} // namespace sld
