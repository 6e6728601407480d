// Text output of the emulated device context: a GDI logical font realised
// as a QFont, placed by the text alignment, spaced by the dx array.

#include "platform/metafile/Charset.h"
#include "platform/metafile/GdiCanvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <cmath>

namespace sld {

namespace {

// Pixel sizes beyond this are not text a picture can mean; they would only
// cost glyph rendering time.
constexpr double kMaxFontPixels = 4096;

QString FamilyFor(const GdiFont& font)
{
    // A symbol face's text has been turned into the characters it shows,
    // which a text face draws (the symbol faces know only their own layout).
    if (IsMappedSymbolFont(font))
        return "Liberation Serif";
    const QString& face = font.face;
    const int pitchAndFamily = font.pitchAndFamily;
    // The faces Windows pictures name most go to their metric-compatible
    // stand-ins; another installed face is taken as it is; a missing one
    // goes by the font's family class.
    const QString f = face.trimmed();
    auto is = [&f](const char* name) { return f.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("Times New Roman") || is("Times") || is("Tms Rmn"))
        return "Liberation Serif";
    if (is("Arial") || is("Helvetica") || is("MS Sans Serif") || is("Helv"))
        return "Liberation Sans";
    if (is("Courier New") || is("Courier") || is("Lucida Console"))
        return "Liberation Mono";
    if (!f.isEmpty() && QFontDatabase::hasFamily(f))
        return f;
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return "Liberation Serif";   // FF_ROMAN
    case 0x30: return "Liberation Mono";    // FF_MODERN
    default: break;
    }
    if ((pitchAndFamily & 3) == 1)          // FIXED_PITCH
        return "Liberation Mono";
    return "Liberation Sans";
}

// The baseline's direction on the destination, in degrees clockwise (the
// painter's sense), for an escapement in tenths of a degree; xAxis and yAxis
// are the logical unit vectors on the destination. GDI turns the baseline
// counter-clockwise from the logical x axis as the logical axes stand with
// y growing downwards, as on the device: where the mapping flips one axis
// (a window of negative height) the turn shows clockwise, so that a label
// written at 2700 under an upward y axis reads upwards. In the compatible
// graphics mode text stays left to right and upright whatever the mapping
// flips or turns; in the advanced mode it turns with the world transform.
double BaselineAngle(QPointF xAxis, QPointF yAxis, int escapement, bool advanced)
{
    const double degrees = escapement / 10.0;
    const double theta = qDegreesToRadians(degrees);
    const bool turned = std::abs(xAxis.y()) > 1e-9 * std::abs(xAxis.x()) ||
                        std::abs(yAxis.x()) > 1e-9 * std::abs(yAxis.y());
    if (!advanced || !turned) {
        const double det = xAxis.x() * yAxis.y() - xAxis.y() * yAxis.x();
        return det < 0 ? degrees : -degrees;
    }
    const QPointF d = xAxis * std::cos(theta) - yAxis * std::sin(theta);
    return qRadiansToDegrees(std::atan2(d.y(), d.x()));
}

} // namespace

void GdiCanvas::textOut(QPointF ref, const QString& text, const std::vector<double>& dxLogical,
                        std::uint32_t options, const std::optional<QRectF>& rect, bool advanced)
{
    const QTransform t = logicalToDest();
    const bool updateCp = m_st.textAlign & kTaUpdateCp;
    const QPointF refLogical = updateCp ? m_st.position : ref;

    applyClip();
    m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (rect && (options & kEtoOpaque)) {
        const QRegion r = destRectRegion(*rect);
        chargePaint(r.boundingRect());
        for (const QRect& part : r)
            m_p.fillRect(part, ToQColor(resolveColor(m_st.bkColor)));
    }
    if (text.isEmpty())
        return;

    // The text's own frame in the destination: its x axis along the
    // logical x axis, its y axis downwards on the screen whatever the
    // mapping's direction, one unit a destination pixel.
    const QPointF origin = t.map(refLogical);
    const QPointF xAxis = t.map(refLogical + QPointF(1, 0)) - origin;
    const QPointF yAxis = t.map(refLogical + QPointF(0, 1)) - origin;
    const double sx = std::hypot(xAxis.x(), xAxis.y());
    const double sy = std::hypot(yAxis.x(), yAxis.y());
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy) ||
        !std::isfinite(origin.x()) || !std::isfinite(origin.y()) ||
        std::abs(origin.x()) > 1e6 || std::abs(origin.y()) > 1e6)
        return;
    const double angle = BaselineAngle(xAxis, yAxis, m_st.font.escapement, advanced);

    QFont font(FamilyFor(m_st.font));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    // lfHeight < 0 is the character (em) height; > 0 the cell height, em
    // plus internal leading; 0 the default size.
    double em;
    if (m_st.font.height < 0) {
        em = -double(m_st.font.height) * sy;
    } else if (m_st.font.height > 0) {
        QFont probe = font;
        probe.setPixelSize(1000);
        const QFontMetricsF pm(probe);
        const double cell = pm.ascent() + pm.descent();
        em = double(m_st.font.height) * sy * (cell > 0 ? 1000.0 / cell : 1.0);
    } else {
        em = 16;
    }
    if (em < 0.5 || em > kMaxFontPixels)
        return;
    font.setPixelSize(std::max(1, int(std::lround(em))));
    font.setWeight(QFont::Weight(std::clamp(m_st.font.weight == 0 ? 400 : m_st.font.weight, 1, 1000)));
    font.setItalic(m_st.font.italic);
    font.setUnderline(m_st.font.underline);
    font.setStrikeOut(m_st.font.strikeOut);
    if (m_st.font.width != 0) {
        const double natural = QFontMetricsF(font).averageCharWidth();
        const double wanted = std::abs(double(m_st.font.width)) * sx;
        if (natural > 0)
            font.setStretch(std::clamp(int(std::lround(100 * wanted / natural)), 1, 4000));
    } else if (std::abs(sx / sy - 1) > 0.01) {
        font.setStretch(std::clamp(int(std::lround(100 * sx / sy)), 1, 4000));
    }
    const QFontMetricsF fm(font);

    // Advances in destination pixels: the dx array when there is one, else
    // the font's own, with the character extra spacing added.
    std::vector<double> adv;
    adv.reserve(std::size_t(text.size()));
    const double extra = m_st.textCharExtra * sx;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (std::size_t(i) < dxLogical.size())
            adv.push_back(dxLogical[std::size_t(i)] * sx);
        else if (text[i].isHighSurrogate() && i + 1 < text.size())
            adv.push_back(fm.horizontalAdvance(text.mid(i, 2)) + extra);
        else if (text[i].isLowSurrogate())
            adv.push_back(0);
        else
            adv.push_back(fm.horizontalAdvance(text[i]) + extra);
    }
    double width = 0;
    for (double a : adv)
        width += a;
    if (!std::isfinite(width) || std::abs(width) > 1e6)
        return;

    double x0 = 0;
    switch (m_st.textAlign & kTaHorzMask) {
    case kTaRight: x0 = -width; break;
    case kTaCenter: x0 = -width / 2; break;
    default: break;
    }
    double baseline = 0;
    switch (m_st.textAlign & kTaVertMask) {
    case kTaBaseline: baseline = 0; break;
    case kTaBottom: baseline = -fm.descent(); break;
    default: baseline = fm.ascent(); break;
    }

    m_p.save();
    if (rect && (options & kEtoClipped)) {
        const QRegion r = destRectRegion(*rect);
        m_p.setClipRegion(r, Qt::IntersectClip);
    }
    QTransform frame;
    frame.translate(origin.x(), origin.y());
    frame.rotate(angle);
    m_p.setTransform(frame, true);
    m_p.setRenderHint(QPainter::TextAntialiasing, true);
    m_p.setRenderHint(QPainter::Antialiasing, true);
    if (m_st.bkOpaque && !(rect && (options & kEtoOpaque)))
        m_p.fillRect(QRectF(std::min(x0, x0 + width), baseline - fm.ascent(), std::abs(width),
                            fm.ascent() + fm.descent()),
                     ToQColor(resolveColor(m_st.bkColor)));
    // Each glyph costs about a square of the line's height.
    const double lineHeight = fm.ascent() + fm.descent();
    chargeArea(double(text.size()) * lineHeight * lineHeight);
    m_p.setFont(font);
    m_p.setPen(ToQColor(resolveColor(m_st.textColor)));
    // The text's background, where it has one, is filled above; the
    // painter's own opaque mode, left behind by the last shape drawn,
    // would fill each glyph's box again in that shape's background colour.
    m_p.setBackgroundMode(Qt::TransparentMode);
    if (dxLogical.empty() && m_st.textCharExtra == 0) {
        m_p.drawText(QPointF(x0, baseline), text);
    } else {
        double x = x0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isLowSurrogate())
                continue;
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            m_p.drawText(QPointF(x, baseline), text.mid(i, n));
            x += adv[std::size_t(i)];
            if (n == 2)
                x += adv[std::size_t(i + 1)];
        }
    }
    m_p.restore();

    if (updateCp) {
        // The current position moves along the text by its width, in logical
        // units, except for centred text.
        const int horz = m_st.textAlign & kTaHorzMask;
        if (horz != kTaCenter) {
            const double logicalWidth = width / sx;
            m_st.position = refLogical + QPointF(horz == kTaRight ? -logicalWidth : logicalWidth, 0);
        }
    }
}

} // namespace sld
