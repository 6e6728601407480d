// Lines, shapes, arcs and paths of the emulated device context: mapped to
// the destination and drawn, or added to the path being recorded.

#include "platform/metafile/GdiCanvas.h"
#include "platform/metafile/GdiDetail.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace sld {

using namespace gdi;

namespace {

// Turns drawing calls given in logical coordinates into painter paths in destination units, then
// either draws them at once or appends them to a path being recorded. Shapes reach that choice
// through addDestOrDraw, directly or by way of addToPathOrDraw, which maps them first. The
// recording lives in m_path, with m_inPath set while it is open and m_havePath once something has
// been added. The fill and stroke calls at the end need m_inPath cleared and m_havePath still set,
// and they use the path up. The current position stays in logical units throughout, so it has to
// be mapped each time a path starts from it.
QPainterPath RectPath(const QRectF& r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}

QPainterPath RoundedRectPath(const QRectF& r, double rx, double ry)
{
    QPainterPath path;
    path.addRoundedRect(r, rx, ry);
    return path;
}

QPainterPath EllipsePath(const QRectF& r)
{
    QPainterPath path;
    path.addEllipse(r);
    return path;
}

} // namespace

// While a path is recorded, fill and stroke are ignored: the call that later paints the path
// decides both. What is stored is already in destination units, so a later change of mapping does
// not move it.
void GdiCanvas::addDestOrDraw(const QPainterPath& dest, bool fill, bool stroke)
{
    if (m_inPath) {
        m_path.addPath(dest);
        m_havePath = true;
        return;
    }
    drawDest(dest, fill, stroke);
}

void GdiCanvas::addToPathOrDraw(const QPainterPath& logical, bool close, bool fill, bool stroke)
{
    QPainterPath dest = logicalToDest().map(logical);
    // This closes just the last subpath, so a path of several figures must close each one itself,
    // as polyPolygon does.
    if (close)
        dest.closeSubpath();
    addDestOrDraw(dest, fill, stroke);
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
        // An empty QPainterPath would start its first line at (0, 0), so the current position is
        // put in first. Once the path has elements, the line goes on from the path's own end.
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
    // An empty list has to leave here, since the last point becomes the current position below.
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
    // A start point plus three points for each curve: 4, 7, 10 and so on. With 7 points the loop
    // runs at i = 1 and i = 4; with 5 nothing is drawn.
    if (pts.size() < 4 || (pts.size() - 1) % 3 != 0)
        return;
    QPainterPath path(pts[0]);
    for (qsizetype i = 1; i + 2 < pts.size(); i += 3)
        path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    addToPathOrDraw(path, false, false, true);
}

void GdiCanvas::polyBezierTo(const QPolygonF& pts)
{
    // The start point is implied here, so the count must be a multiple of three. A bad count
    // leaves the current position as it was.
    if (pts.size() < 3 || pts.size() % 3 != 0)
        return;
    // In a path the curves go on from where the path is; drawn, from the
    // current position.
    const QTransform t = logicalToDest();
    QPainterPath seg(t.map(m_st.position));
    QPainterPath& to = m_inPath ? m_path : seg;
    if (m_inPath && m_path.elementCount() == 0)
        m_path.moveTo(t.map(m_st.position));
    for (qsizetype i = 0; i + 2 < pts.size(); i += 3)
        to.cubicTo(t.map(pts[i]), t.map(pts[i + 1]), t.map(pts[i + 2]));
    if (m_inPath)
        m_havePath = true;
    else
        drawDest(seg, false, true);
    m_st.position = pts.back();
}

// Callers use this only when the mapping is axis-aligned, as mapRect would turn a rotated
// rectangle into its bounding box. The pixel is taken off after mapping, so it is a destination
// pixel at any scale.
QRectF GdiCanvas::shapeRect(const QRectF& logical) const
{
    // GDI's shapes cover their left and top edges but stop one pixel short
    // of the right and bottom ones; an inside-frame pen stays within them.
    QRectF r = logicalToDest().mapRect(logical.normalized());
    r.setRight(r.right() - 1);
    r.setBottom(r.bottom() - 1);
    if ((m_st.pen.style & kPsStyleMask) == kPsInsideFrame) {
        const double w = destPen().widthF();
        // The inset applies to each side. With a pen 5 pixels wide it is 5 / 2 - 0.5 = 2, so edges
        // at 0 and 9 move to 2 and 7.
        if (w > 1)
            r.adjust(w / 2 - 0.5, w / 2 - 0.5, -(w / 2 - 0.5), -(w / 2 - 0.5));
    }
    return r;
}

// Under a rotation or shear a shape is mapped as a whole; axis-aligned, it
// keeps GDI's edge exclusion.
void GdiCanvas::rectangle(const QRectF& r)
{
    if (!axisAligned())
        addToPathOrDraw(RectPath(r.normalized()), true, true, true);
    else
        addDestOrDraw(RectPath(shapeRect(r)), true, true);
}

void GdiCanvas::roundRect(const QRectF& r, QSizeF corner)
{
    if (!axisAligned()) {
        // The corner is the full width and height of the rounding ellipse, while addRoundedRect
        // takes radii, hence the halves.
        addToPathOrDraw(RoundedRectPath(r.normalized(), std::abs(corner.width()) / 2,
                                        std::abs(corner.height()) / 2),
                        true, true, true);
        return;
    }
    const QTransform t = logicalToDest();
    // This path is built in destination units, so the radii are scaled here: a corner 20 wide at a
    // scale of 0.5 gives a radius of 5.
    const double rx = std::abs(corner.width() * t.m11()) / 2;
    const double ry = std::abs(corner.height() * t.m22()) / 2;
    addDestOrDraw(RoundedRectPath(shapeRect(r), rx, ry), true, true);
}

void GdiCanvas::ellipse(const QRectF& r)
{
    if (!axisAligned())
        addToPathOrDraw(EllipsePath(r.normalized()), true, true, true);
    else
        addDestOrDraw(EllipsePath(shapeRect(r)), true, true);
}

void GdiCanvas::arc(const QRectF& r, QPointF start, QPointF end, ArcKind kind)
{
    // Angles are taken in the destination, where GDI's counter-clockwise
    // default is the visual one.
    const QTransform t = logicalToDest();
    const QRectF box = axisAligned() ? shapeRect(r) : t.mapRect(r.normalized());
    // angleOf divides by both extents, and shapeRect can bring a thin box down to zero or below.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QPointF c = box.center();
    // Dividing by the box's extents treats the ellipse as a circle, which is how arcTo counts its
    // angles; y is negated because it grows downwards. In a box 200 by 100, a point 100 right of
    // and 50 above the centre gives atan2(0.5, 0.5), or 45 degrees. The point sets only a
    // direction and need not lie on the ellipse.
    auto angleOf = [&](QPointF logical) {
        const QPointF p = t.map(logical) - c;
        return qRadiansToDegrees(std::atan2(-p.y() / box.height(), p.x() / box.width()));
    };
    const double a1 = angleOf(start), a2 = angleOf(end);
    double sweep;
    if (!m_st.clockwise) {
        // Adding 720 keeps the operand of fmod positive. From 90 to 0 degrees the sweep is 630 mod
        // 360 = 270 here, and -90 in the clockwise branch. Equal angles mean the whole ellipse,
        // not an empty arc.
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
        // arcTo joins the centre to the arc's start with a line, and closing the subpath adds the
        // other radius.
        dest.arcTo(box, a1, sweep);
        dest.closeSubpath();
    } else {
        dest.arcMoveTo(box, a1);
        if (kind == ArcKind::ArcTo) {
            // arcMoveTo served only to find the arc's start; the path is then begun again at the
            // current position with a line to that point.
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
        // The position is kept in logical units, so the end is mapped back; a mapping that cannot
        // be inverted leaves it unchanged.
        if (ok)
            m_st.position = inv.map(endDest);
    }
    const bool closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
    addDestOrDraw(dest, closed, true);
}

// Painted at once, even while a path is being recorded. The floor picks the pixel holding the
// point: (3.7, 5.2) fills the one at (3, 5).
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
    // A scratch path that only yields the arc's starting point, to which the line from the current
    // position runs.
    QPainterPath arc;
    arc.arcMoveTo(box, startDeg);
    logical.lineTo(arc.currentPosition());
    logical.arcTo(box, startDeg, std::clamp(sweepDeg, -360.0, 360.0));
    m_st.position = logical.currentPosition();
    addDestOrDraw(logicalToDest().map(logical), false, true);
}

void GdiCanvas::polyDraw(const QPolygonF& pts, std::span<const std::uint8_t> types)
{
    QPainterPath logical(m_st.position);
    QPointF start = m_st.position;
    for (qsizetype i = 0; i < pts.size() && std::size_t(i) < types.size(); ++i) {
        const std::uint8_t t = types[std::size_t(i)];
        // The low bit marks the end of a closed figure and is masked off to get the kind, so 3 is
        // a line that then closes.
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
    // Reached only when the whole list was accepted; the early returns draw nothing and leave the
    // position alone.
    m_st.position = logical.currentPosition();
    addDestOrDraw(logicalToDest().map(logical), false, true);
}

// The given brush stands in for the selected one only during this call. The region is drawn
// directly, even while a path is being recorded.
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
    const QRegion dest = toDestRegion(region, deviceUnits);
    chargePaint(dest.boundingRect());
    applyClip();
    // This mode inverts what is already there and ignores the source, so the black below has no
    // effect. The rectangles of a QRegion do not overlap, so no pixel is inverted twice.
    m_p.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const QRect& r : dest)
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

// Also the last step of the three painting calls below, so a path can be painted only once.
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

// The path is already in destination units and goes to drawDest unmapped. Called while recording
// is still open, this draws nothing and drops the path.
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
