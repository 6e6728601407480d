// GradientFill on the emulated device context: rectangles shaded along one
// axis, triangles with their corner colours blended (Gouraud shading).

#include "platform/metafile/GdiCanvas.h"
#include "platform/metafile/GdiDetail.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace sld {

namespace {

using gdi::SaneExtent;

// A triangle is shaded pixel by pixel into an image this large at most;
// beyond it, it is shaded at a coarser step and stretched.
constexpr int kMaxShadeSide = 2048;

QRgb Blend(const QColor& a, const QColor& b, const QColor& c, double wa, double wb, double wc)
{
    auto mix = [&](int ca, int cb, int cc) {
        return std::clamp(int(std::lround(ca * wa + cb * wb + cc * wc)), 0, 255);
    };
    return qRgb(mix(a.red(), b.red(), c.red()), mix(a.green(), b.green(), c.green()),
                mix(a.blue(), b.blue(), c.blue()));
}

} // namespace

void GdiCanvas::gradientRect(const GradientVertex& a, const GradientVertex& b, bool vertical)
{
    const QTransform t = logicalToDest();
    const QRectF logical = QRectF(a.at, b.at).normalized();
    if (logical.isEmpty())
        return;
    const QPolygonF area = t.map(QPolygonF(logical));
    if (!SaneExtent(area.boundingRect()))
        return;
    chargePaint(area.boundingRect());
    // The colour runs from a's edge to b's, along x or along y of the
    // logical space, whichever way the mapping turns them.
    const QPointF end = vertical ? QPointF(a.at.x(), b.at.y()) : QPointF(b.at.x(), a.at.y());
    QLinearGradient g(t.map(a.at), t.map(end));
    g.setColorAt(0, a.color);
    g.setColorAt(1, b.color);
    applyClip();
    m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p.save();
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(g);
    m_p.setRenderHint(QPainter::Antialiasing, false);
    m_p.drawPolygon(area);
    m_p.restore();
}

void GdiCanvas::gradientTriangle(const GradientVertex& a, const GradientVertex& b, const GradientVertex& c)
{
    const QTransform t = logicalToDest();
    const QPointF p0 = t.map(a.at), p1 = t.map(b.at), p2 = t.map(c.at);
    const QRectF box = QPolygonF({p0, p1, p2}).boundingRect();
    if (!SaneExtent(box))
        return;
    const QRect area = box.toAlignedRect().intersected(m_dev.dest.toAlignedRect());
    const double det = (p1.y() - p2.y()) * (p0.x() - p2.x()) + (p2.x() - p1.x()) * (p0.y() - p2.y());
    if (area.isEmpty() || std::abs(det) < 1e-9)
        return;
    chargePaint(QRectF(area));
    const int step = std::max(1, int(std::ceil(std::max(area.width(), area.height()) / double(kMaxShadeSide))));
    QImage shade((area.width() + step - 1) / step, (area.height() + step - 1) / step,
                 QImage::Format_ARGB32_Premultiplied);
    shade.fill(Qt::transparent);
    for (int y = 0; y < shade.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shade.scanLine(y));
        const double py = area.top() + (y + 0.5) * step;
        for (int x = 0; x < shade.width(); ++x) {
            const double px = area.left() + (x + 0.5) * step;
            // Barycentric weights of the pixel centre; inside when none is
            // negative.
            const double w0 = ((p1.y() - p2.y()) * (px - p2.x()) + (p2.x() - p1.x()) * (py - p2.y())) / det;
            const double w1 = ((p2.y() - p0.y()) * (px - p2.x()) + (p0.x() - p2.x()) * (py - p2.y())) / det;
            const double w2 = 1 - w0 - w1;
            if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9)
                continue;
            row[x] = Blend(a.color, b.color, c.color, w0, w1, w2);
        }
    }
    applyClip();
    m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_p.drawImage(QRectF(area.topLeft(), QSizeF(shade.width() * step, shade.height() * step)), shade);
}

} // namespace sld
