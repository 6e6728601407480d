/*
 * Keeps the device-context state of a metafile being played, turns its logical coordinates into
 * destination pixels, and meters painting against a budget. Setters change only the current state;
 * logicalToDest builds the mapping afresh from it on each call, so a new origin, extent or world
 * transform needs no refresh. Clip changes are combined as regions in destination pixels and
 * merely mark the clip dirty, and applyClip later hands the result to the painter. Drawing code
 * should therefore call applyClip before it sets up the painter, because that call restores the
 * painter's saved state. Saving and restoring the context copies the whole state, clip included,
 * through a stack.
 */
#include "platform/metafile/GdiCanvas.h"

#include "platform/metafile/GdiDetail.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace sld {

using namespace gdi;

namespace {

// Leaves every field but the colour at the defaults of GdiBrush.
GdiBrush SolidBrush(std::uint32_t color)
{
    GdiBrush b;
    b.color = color;
    return b;
}

// The whole pixels a destination rectangle covers: like a clip rectangle,
// it includes its left and top edges, not its right and bottom ones.
QRegion PixelRegion(const QRectF& r)
{
    // Rounding each edge, rather than the size, makes neighbours that share an edge meet with no
    // gap or overlap: 0.4 to 2.6 gives columns 0 to 2, and a rectangle starting at 2.6 begins at
    // column 3.
    const int l = int(std::lround(r.left())), t = int(std::lround(r.top()));
    const int rr = int(std::lround(r.right())), b = int(std::lround(r.bottom()));
    if (rr <= l || b <= t)
        return {};
    return QRegion(l, t, rr - l, b - t);
}

} // namespace

// The painter's source plays the pen's part here. For example, 7 XORs the colour with what is
// there, so drawing the same shape twice brings the old pixels back.
QPainter::CompositionMode gdi::Rop2Mode(int rop2)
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

// A COLORREF holds red in its low byte, so 0x0000FF is pure red and 0xFF0000 pure blue. The top
// byte is ignored, which means palette references must go through resolveColor first.
QColor ToQColor(std::uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

GdiCanvas::GdiCanvas(QPainter& painter, const Device& device, const GdiDcState& initial,
                     TDrawBudget& budget)
    : m_p(painter), m_dev(device), m_budget(budget), m_st(initial)
{
    // With no clip selected, this region stands for the clip, and applyClip cuts every selected
    // clip to it. The rectangle is rounded outwards, so partly covered edge pixels still belong to
    // it.
    m_destRegion = QRegion(device.dest.toAlignedRect());
    m_visible = device.dest;
    if (const QPaintDevice* target = painter.device()) {
        bool invertible = false;
        // The surface's size is in device pixels while dest is in the painter's coordinates, so it
        // is mapped back before the two are intersected. A transform that cannot be inverted
        // leaves the visible area uncut by the surface.
        const QTransform toLogical = painter.deviceTransform().inverted(&invertible);
        if (invertible)
            m_visible &= toLogical.mapRect(QRectF(0, 0, target->width(), target->height()));
    }
    if (painter.hasClipping())
        m_visible &= painter.clipBoundingRect();
    // Sets the caller's painter state aside. It is paired with the restore in the destructor, and
    // applyClip keeps the pair balanced by saving again after each restore.
    m_p.save();
}

void GdiCanvas::chargeStroke(const QPainterPath& path, double width)
{
    const double pad = std::max(width, 1.0);
    const QRectF shown = path.controlPointRect().adjusted(-pad, -pad, pad, pad) & m_visible;
    if (shown.isEmpty())
        return;
    const double box = std::ceil(shown.width()) * std::ceil(shown.height());
    const double line = (path.length() + 1) * (pad + 1);
    m_budget.Paint(std::uint64_t(std::min(box, line)));
}

// For callers that have a pixel count but no rectangle. The charge is capped at the visible area,
// and a zero, negative or NaN count costs nothing.
void GdiCanvas::chargeArea(double pixels)
{
    if (m_visible.isEmpty() || !(pixels > 0))
        return;
    const double shown = std::ceil(m_visible.width()) * std::ceil(m_visible.height());
    m_budget.Paint(std::uint64_t(std::min(pixels, shown)));
}

// Charges the image's memory, row padding included, rather than its painted pixels. What Hold
// returns is stored in m_kept.
void GdiCanvas::keepForPlayback(const QImage& image)
{
    if (!image.isNull())
        m_kept.push_back(m_budget.Hold(std::uint64_t(image.sizeInBytes())));
}

// Only the visible part is charged, with both sides rounded up: 10.2 by 5 costs 11 * 5 = 55. The
// visible area does not follow the metafile's own clip, so a fill which that clip hides is still
// charged.
void GdiCanvas::chargePaint(const QRectF& r)
{
    const QRectF shown = r.normalized() & m_visible;
    if (shown.isEmpty())
        return;
    m_budget.Paint(std::uint64_t(std::ceil(shown.width())) * std::uint64_t(std::ceil(shown.height())));
}

GdiCanvas::~GdiCanvas()
{
    m_p.restore();
}

// Returns a plain RGB without the flag byte. With a palette selected, 0x01000003 gives its entry
// 3; with no palette, or an index past its end, the result is black.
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

// Null means the bitmap's colours are not palette indices. Otherwise the pointer refers to the
// current state's palette or to the static default, so use it before another palette is selected
// or the state is restored.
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
    // With three saves, -1 picks slot 2, the innermost, while 1 picks slot 0, the first. Widening
    // to 64 bits before negating keeps the most negative int from overflowing. Level 0 and levels
    // beyond the stack change nothing.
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
    // The state is copied out first, since this drops the restored level along with all those
    // saved after it.
    m_stack.resize(target);
    m_clipDirty = true;
}

// ---- objects --------------------------------------------------------------

void GdiCanvas::createObjectLowest(GdiObject obj)
{
    // Records that create objects without naming a slot rely on this order: the lowest free slot
    // is reused before the table grows. Once the table is full, the object is dropped.
    for (auto& slot : m_objects) {
        if (!slot) {
            slot = std::move(obj);
            return;
        }
    }
    if (m_objects.size() < m_tableLimit)
        m_objects.emplace_back(std::move(obj));
}

// The caller picks the slot. An object already there is replaced, and slots skipped while growing
// stay empty, so selecting one of them does nothing.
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
    // Pens, brushes, fonts and palettes are copied into the state, so deleting or replacing the
    // slot later leaves the selection as it was. A region instead becomes the clip, read in
    // logical units through the mapping in force now.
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

// Nothing is returned for numbers that are not brushes, which lets selectStockObject go on to
// pens, fonts and the palette.
std::optional<GdiBrush> GdiCanvas::StockBrush(std::uint32_t stock)
{
    switch (stock) {
    case 0: return SolidBrush(0xFFFFFF);
    case 1: return SolidBrush(0xC0C0C0);
    case 2: return SolidBrush(0x808080);
    case 3: return SolidBrush(0x404040);
    case 4: return SolidBrush(0x000000);
    case 5: return GdiBrush{kBsNull, 0, 0, {}, false};
    default: return std::nullopt;
    }
}

void GdiCanvas::selectStockObject(std::uint32_t stock)
{
    if (const auto brush = StockBrush(stock)) {
        m_st.brush = *brush;
        return;
    }
    switch (stock) {
    case 6: m_st.pen = GdiPen{kPsSolid, 0, 0xFFFFFF, {}}; break;
    case 7: m_st.pen = GdiPen{kPsSolid, 0, 0x000000, {}}; break;
    case 8: m_st.pen = GdiPen{kPsNull, 0, 0, {}}; break;
    case 10: case 11: case 16: m_st.font = GdiFont{}; m_st.font.face = "Courier New"; break;
    case 12: case 13: case 14: case 17: m_st.font = GdiFont{}; m_st.font.face = "Arial"; break;
    // Without a palette, colours given by index resolve to black and dibPalette falls back to the
    // system colours.
    case 15: m_st.palette.reset(); break;
    default: break;
    }
}

// The pointer leads into the object table, so creating or deleting objects can invalidate it.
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
    // Overwrites existing entries and never lengthens the palette: five new entries starting at 4
    // in a palette of six change only entries 4 and 5.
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

void GdiCanvas::setExtent(QSizeF& extent, QSizeF s)
{
    // Only the two scalable modes have extents; an empty or endless one
    // would leave no mapping.
    if (s.width() == 0 || s.height() == 0 || !Finite(s.width()) || !Finite(s.height()))
        return;
    if (m_st.mapMode == kMmIsotropic || m_st.mapMode == kMmAnisotropic)
        extent = s;
}

// The scaled size passes through setExtent, so a result that is zero or not finite leaves the old
// extent, as does a zero divisor.
void GdiCanvas::scaleExtent(QSizeF& extent, double xn, double xd, double yn, double yd)
{
    if (xd == 0 || yd == 0)
        return;
    setExtent(extent, QSizeF(extent.width() * xn / xd, extent.height() * yn / yd));
}

void GdiCanvas::modifyWorld(const QTransform& t, int mode)
{
    // Qt maps row vectors, so the left factor acts first: mode 2 applies t before the existing
    // world transform, mode 3 after it.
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
            // Both axes take the smaller scale, and each keeps its own sign so that flips survive.
            // A window of 1000 by 1000 on a viewport of 200 by -100 gives 0.2 and -0.1, which
            // become 0.1 and -0.1.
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
    // The offsets make the window origin land on the viewport origin: with a scale of 0.1, window
    // origin 100 and viewport origin 10, the offset is 0, and logical 100 maps to 10.
    QTransform page(sx, 0, 0, sy, m_st.viewportOrg.x() - m_st.windowOrg.x() * sx,
                    m_st.viewportOrg.y() - m_st.windowOrg.y() * sy);
    // Applied from left to right: logical to page units, page to device pixels, device pixels to
    // the destination.
    return m_st.world * page * m_dev.toDest;
}

// Exact zeros are required. A quarter turn also counts as not aligned, so destRectRegion takes its
// polygon route for it.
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
    // A result with an unusable extent becomes an empty region: intersecting with it clips
    // everything away, while subtracting it changes nothing.
    const QTransform t = logicalToDest();
    if (!axisAligned()) {
        const QPolygonF poly = t.map(QPolygonF(logical.normalized()));
        if (!SaneExtent(poly.boundingRect()))
            return {};
        // Cut to the destination first: Qt's region scan fails on polygons
        // over about 100000 pixels, and nothing outside it is drawn.
        const QPolygonF area(m_dev.dest.adjusted(-2, -2, 2, 2));
        return QRegion(poly.intersected(area).toPolygon());
    }
    const QRectF r = t.mapRect(logical.normalized());
    return SaneExtent(r) ? PixelRegion(r) : QRegion();
}

void GdiCanvas::intersectClipRect(const QRectF& r)
{
    // The first clip operation starts from the whole destination, as no clip is stored until one
    // is needed.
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
    // Subtracting the mapped origin cancels the translation and leaves only scale and rotation: at
    // a scale of 0.5, a delta of 10 moves the clip by 5 pixels.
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
    combineClip(toDestRegion(*deviceRegion, true), mode);
}

// Regions must already be in destination pixels. An unknown mode leaves the clip as it was.
void GdiCanvas::combineClip(const QRegion& r, int mode)
{
    const QRegion base = m_st.clip.value_or(m_destRegion);
    switch (mode) {
    case 1: m_st.clip = base.intersected(r); break;   // RGN_AND
    case 2: m_st.clip = base.united(r); break;        // RGN_OR
    case 3: m_st.clip = base.xored(r); break;         // RGN_XOR
    case 4: m_st.clip = base.subtracted(r); break;    // RGN_DIFF
    case 5: m_st.clip = r; break;                     // RGN_COPY
    default: break;
    }
    m_clipDirty = true;
}

// Device units skip the world and page transforms and use only the device-to-destination mapping;
// logical units go through the full mapping. Rectangles with an unusable extent are left out and
// the rest still count.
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
        if (SaneExtent(d))
            mapped += PixelRegion(d);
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
    // Cut to the destination first, as for shapes: Qt's region scan fails,
    // and leaks, on polygons over about 100000 pixels, and nothing outside
    // the destination is drawn.
    QPainterPath path = m_path;
    path.setFillRule(m_st.winding ? Qt::WindingFill : Qt::OddEvenFill);
    QPainterPath area;
    // The margin of 2 keeps the edges made by the cut outside the destination.
    area.addRect(m_dev.dest.adjusted(-2, -2, 2, 2));
    const QPainterPath shown = path.intersected(area);
    combineClip(QRegion(shown.toFillPolygon().toPolygon(), shown.fillRule()), mode);
    // Selecting the path uses it up, so a second call without a new path does nothing.
    m_havePath = false;
    m_path = QPainterPath();
}

// A painter's clip set with IntersectClip can only shrink, so widening it means going back to the
// saved state. That also discards any pen, brush, hint or transform set since, which is why blit
// calls this before setting its render hints.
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

} // namespace sld
