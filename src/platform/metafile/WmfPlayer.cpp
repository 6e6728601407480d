#include "platform/metafile/WmfPlayer.h"

#include "platform/io/ByteReader.h"
#include "platform/metafile/Charset.h"
#include "platform/metafile/Dib.h"
#include "platform/metafile/GdiCanvas.h"
#include "platform/metafile/RecordReaders.h"
#include "platform/picture/DrawBudget.h"
#include "platform/picture/Graphic.h"

#include <QPainter>
#include <cmath>

namespace sld {

namespace {

// Record functions of [MS-WMF] 2.1.1.1 that are played.
enum : std::uint16_t {
    kEof = 0x0000, kSetBkColor = 0x0201, kSetBkMode = 0x0102, kSetMapMode = 0x0103,
    kSetRop2 = 0x0104, kSetPolyFillMode = 0x0106, kSetStretchBltMode = 0x0107, kSetTextCharExtra = 0x0108,
    kSetTextColor = 0x0209, kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D, kSetViewportExt = 0x020E, kOffsetWindowOrg = 0x020F,
    kScaleWindowExt = 0x0410, kOffsetViewportOrg = 0x0211, kScaleViewportExt = 0x0412,
    kLineTo = 0x0213, kMoveTo = 0x0214, kExcludeClipRect = 0x0415, kIntersectClipRect = 0x0416,
    kArc = 0x0817, kEllipse = 0x0418, kPie = 0x081A, kRectangle = 0x041B, kRoundRect = 0x061C,
    kPatBlt = 0x061D, kSaveDc = 0x001E, kSetPixel = 0x041F, kOffsetClipRgn = 0x0220,
    kTextOut = 0x0521, kBitBlt = 0x0922, kStretchBlt = 0x0B23, kPolygon = 0x0324,
    kPolyline = 0x0325, kRestoreDc = 0x0127, kSelectClipRegion = 0x012C, kSelectObject = 0x012D,
    kSetTextAlign = 0x012E, kChord = 0x0830, kExtTextOut = 0x0A32, kSetDibToDev = 0x0D33,
    kSelectPalette = 0x0234, kSetPalEntries = 0x0037, kPolyPolygon = 0x0538,
    kDibBitBlt = 0x0940, kDibStretchBlt = 0x0B41, kDibCreatePatternBrush = 0x0142,
    kStretchDib = 0x0F43, kDeleteObject = 0x01F0, kCreatePalette = 0x00F7,
    kCreatePatternBrush = 0x01F9, kCreatePenIndirect = 0x02FA, kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC, kCreateRegion = 0x06FF, kFillRegion = 0x0228,
    kInvertRegion = 0x012A, kPaintRegion = 0x012B,
};

// More records than this are not a picture; the bound keeps playback time
// finite for any input.
constexpr std::size_t kMaxRecords = 1'000'000;

std::span<const std::uint8_t> Rest(ByteReader& r)
{
    return r.take(r.remaining(), "record data");
}

// Coordinates come last-first in WMF records: y before x, and bottom,
// right, top, left for a rectangle.
QPointF ReadPointYX(ByteReader& r)
{
    const double y = r.i16("y"), x = r.i16("x");
    return {x, y};
}

QRectF ReadRectBRTL(ByteReader& r)
{
    const double b = r.i16("bottom"), rr = r.i16("right"), t = r.i16("top"), l = r.i16("left");
    return QRectF(QPointF(l, t), QPointF(rr, b));
}

// A blit's destination: height, width, y, x.
QRectF ReadDestRect(ByteReader& r)
{
    const double h = r.i16("height"), w = r.i16("width");
    const QPointF p = ReadPointYX(r);
    return QRectF(p, QSizeF(w, h));
}

QPolygonF ReadPoints(ByteReader& r, std::size_t count)
{
    r.require(count * 4, "points");
    QPolygonF pts;
    pts.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        const double x = r.i16("x");
        const double y = r.i16("y");
        pts << QPointF(x, y);
    }
    return pts;
}

// Region object ([MS-WMF] 2.2.1.5): a 14-byte header, the bounding box,
// then scans of a top, a bottom and pairs of left and right.
GdiRegion ReadRegion(ByteReader& r)
{
    r.skip(10, "region header");
    const std::size_t scans = r.u16("scan count");
    r.u16("largest scan");
    r.skip(8, "region bounds");
    GdiRegion rgn;
    for (std::size_t i = 0; i < scans && i < 10000; ++i) {
        const std::size_t count = r.u16("scan coordinate count");
        const int top = r.i16("scan top");
        const int bottom = r.i16("scan bottom");
        r.require(count * 2 + 2, "scan lines");
        for (std::size_t k = 0; k + 1 < count; k += 2) {
            const int left = r.i16("scan left");
            const int right = r.i16("scan right");
            if (right > left && bottom > top)
                rgn.region += QRect(left, top, right - left, bottom - top);
        }
        if (count % 2)
            r.u16("odd coordinate");
        r.u16("scan coordinate count again");
    }
    return rgn;
}

class WmfPlayback {
public:
    explicit WmfPlayback(GdiCanvas& c) : m_c(c) {}
    // False when the record ends playback.
    bool play(std::uint16_t function, ByteReader& r, std::size_t recordWords);

private:
    void text(ByteReader& r, bool extended);
    void bitmap(std::uint16_t function, ByteReader& r, std::size_t recordWords);
    GdiCanvas& m_c;
};

bool WmfPlayback::play(std::uint16_t fn, ByteReader& r, std::size_t recordWords)
{
    GdiDcState& st = m_c.state();
    switch (fn) {
    case kEof:
        return false;
    case kSetBkColor: st.bkColor = r.u32("colour"); break;
    case kSetBkMode: st.bkOpaque = r.u16("background mode") == 2; break;
    case kSetMapMode: m_c.setMapMode(r.u16("mapping mode")); break;
    case kSetRop2: {
        const int rop = r.u16("raster operation");
        if (rop >= 1 && rop <= 16)
            st.rop2 = rop;
        break;
    }
    case kSetPolyFillMode: st.winding = r.u16("fill mode") == 2; break;
    case kSetStretchBltMode: st.stretchHalftone = r.u16("stretch mode") == 4; break;
    case kSetTextCharExtra: st.textCharExtra = r.i16("character extra"); break;
    case kSetTextColor: st.textColor = r.u32("colour"); break;
    case kSetTextAlign: st.textAlign = r.u16("text alignment"); break;
    case kSetWindowOrg: m_c.setWindowOrg(ReadPointYX(r)); break;
    case kSetWindowExt: {
        const QPointF ext = ReadPointYX(r);
        m_c.setWindowExt({ext.x(), ext.y()});
        break;
    }
    case kSetViewportOrg: m_c.setViewportOrg(ReadPointYX(r)); break;
    case kSetViewportExt: {
        const QPointF ext = ReadPointYX(r);
        m_c.setViewportExt({ext.x(), ext.y()});
        break;
    }
    case kOffsetWindowOrg: m_c.offsetWindowOrg(ReadPointYX(r)); break;
    case kOffsetViewportOrg: m_c.offsetViewportOrg(ReadPointYX(r)); break;
    case kScaleWindowExt:
    case kScaleViewportExt: {
        const double yd = r.i16("y denominator"), yn = r.i16("y numerator");
        const double xd = r.i16("x denominator"), xn = r.i16("x numerator");
        if (fn == kScaleWindowExt)
            m_c.scaleWindowExt(xn, xd, yn, yd);
        else
            m_c.scaleViewportExt(xn, xd, yn, yd);
        break;
    }
    case kMoveTo: m_c.moveTo(ReadPointYX(r)); break;
    case kLineTo: m_c.lineTo(ReadPointYX(r)); break;
    case kExcludeClipRect: m_c.excludeClipRect(ReadRectBRTL(r)); break;
    case kIntersectClipRect: m_c.intersectClipRect(ReadRectBRTL(r)); break;
    case kOffsetClipRgn: m_c.offsetClip(ReadPointYX(r)); break;
    case kArc:
    case kPie:
    case kChord: {
        const QPointF end = ReadPointYX(r);
        const QPointF start = ReadPointYX(r);
        const QRectF box = ReadRectBRTL(r);
        m_c.arc(box, start, end,
                fn == kArc ? GdiCanvas::ArcKind::Arc
                           : fn == kPie ? GdiCanvas::ArcKind::Pie : GdiCanvas::ArcKind::Chord);
        break;
    }
    case kEllipse: m_c.ellipse(ReadRectBRTL(r)); break;
    case kRectangle: m_c.rectangle(ReadRectBRTL(r)); break;
    case kRoundRect: {
        const double h = r.i16("corner height"), w = r.i16("corner width");
        m_c.roundRect(ReadRectBRTL(r), {w, h});
        break;
    }
    case kSetPixel: {
        const std::uint32_t colour = r.u32("colour");
        m_c.setPixel(ReadPointYX(r), colour);
        break;
    }
    case kPolygon:
    case kPolyline: {
        const std::size_t n = r.u16("point count");
        const QPolygonF pts = ReadPoints(r, n);
        if (fn == kPolygon)
            m_c.polygon(pts);
        else
            m_c.polyline(pts);
        break;
    }
    case kPolyPolygon: {
        const std::size_t polys = r.u16("polygon count");
        r.require(polys * 2, "polygon point counts");
        std::vector<std::size_t> counts(polys);
        for (auto& n : counts)
            n = r.u16("point count");
        std::vector<QPolygonF> all;
        for (std::size_t n : counts)
            all.push_back(ReadPoints(r, n));
        m_c.polyPolygon(all);
        break;
    }
    case kSaveDc: m_c.saveDc(); break;
    case kRestoreDc: m_c.restoreDc(r.i16("saved DC")); break;
    case kSelectObject: m_c.selectObject(r.u16("object index")); break;
    case kDeleteObject: m_c.deleteObject(r.u16("object index")); break;
    case kSelectPalette: m_c.selectObject(r.u16("palette index")); break;
    case kSelectClipRegion: {
        const std::uint16_t index = r.u16("region index");
        // Index 0 with no region object there restores the default clip.
        m_c.selectObject(index);
        break;
    }
    case kCreatePenIndirect: {
        GdiPen pen;
        pen.style = r.u16("pen style");
        pen.width = r.i16("pen width");
        r.i16("pen width y");
        pen.color = r.u32("pen colour");
        pen.width = std::abs(pen.width);
        m_c.createObjectLowest(pen);
        break;
    }
    case kCreateBrushIndirect: {
        GdiBrush brush;
        brush.style = r.u16("brush style");
        brush.color = r.u32("brush colour");
        brush.hatch = r.u16("brush hatch");
        if (brush.style == kBsPattern || brush.style == kBsDibPattern || brush.style == kBsDibPatternPt)
            brush.style = kBsSolid;   // a pattern needs a bitmap, which this record cannot carry
        m_c.createObjectLowest(brush);
        break;
    }
    case kCreateFontIndirect: m_c.createObjectLowest(ReadLogFont16(r)); break;
    case kCreatePalette: {
        r.u16("palette start");
        const std::size_t n = r.u16("palette entries");
        m_c.createObjectLowest(GdiPalette{ReadPaletteEntries(r, n)});
        break;
    }
    case kSetPalEntries: {
        // Changes the selected palette's entries; the object is not named.
        const std::uint32_t start = r.u16("palette start");
        const std::size_t n = r.u16("palette entries");
        const auto entries = ReadPaletteEntries(r, n);
        if (st.palette) {
            for (std::size_t i = 0; i < n && start + i < st.palette->entries.size(); ++i)
                st.palette->entries[start + i] = entries[i];
        }
        break;
    }
    case kCreatePatternBrush: {
        // A Bitmap16 header, 18 reserved bytes, then the pattern's rows; a
        // monochrome pattern takes the text and background colours.
        const auto all = Rest(r);
        GdiBrush brush;
        brush.style = kBsPattern;
        brush.color = 0x808080;
        if (all.size() >= 28) {
            std::string bitmap(reinterpret_cast<const char*>(all.data()), 10);
            bitmap.append(reinterpret_cast<const char*>(all.data()) + 28, all.size() - 28);
            const auto b = std::span(reinterpret_cast<const std::uint8_t*>(bitmap.data()), bitmap.size());
            brush.pattern = DecodeBitmap16(b, qRgb(0, 0, 0), qRgb(255, 255, 255), m_c.budget());
            m_c.keepForPlayback(brush.pattern);
            brush.monochrome = all[9] == 1;
        }
        m_c.createObjectLowest(brush);
        break;
    }
    case kDibCreatePatternBrush: {
        // The pattern is a DIB whatever the style says ([MS-WMF] 2.3.4.8).
        const std::uint16_t style = r.u16("brush style");
        const std::uint16_t usage = r.u16("colour usage");
        GdiBrush brush;
        brush.style = kBsDibPatternPt;
        brush.color = 0x808080;
        // BS_PATTERN takes RGB colours whatever the usage says.
        brush.pattern = DecodePackedDib(Rest(r), m_c.budget(), m_c.dibPalette(style == kBsPattern ? 0 : usage));
        m_c.keepForPlayback(brush.pattern);
        m_c.createObjectLowest(brush);
        break;
    }
    case kCreateRegion: m_c.createObjectLowest(ReadRegion(r)); break;
    case kFillRegion:
    case kPaintRegion:
    case kInvertRegion: {
        const GdiObject* rgn = m_c.object(r.u16("region index"));
        const GdiObject* brush = fn == kFillRegion ? m_c.object(r.u16("brush index")) : nullptr;
        const auto* region = rgn ? std::get_if<GdiRegion>(rgn) : nullptr;
        if (!region)
            break;
        if (fn == kInvertRegion) {
            m_c.invertRegion(region->region, false);
        } else if (fn == kPaintRegion) {
            m_c.fillRegion(region->region, false, std::nullopt);
        } else if (brush && std::get_if<GdiBrush>(brush)) {
            m_c.fillRegion(region->region, false, *std::get_if<GdiBrush>(brush));
        }
        break;
    }
    case kTextOut: text(r, false); break;
    case kExtTextOut: text(r, true); break;
    case kPatBlt: {
        const std::uint32_t rop = r.u32("raster operation");
        m_c.blit(ReadDestRect(r), QImage(), QRectF(), rop);
        break;
    }
    case kBitBlt:
    case kStretchBlt:
    case kDibBitBlt:
    case kDibStretchBlt:
    case kStretchDib:
    case kSetDibToDev:
        bitmap(fn, r, recordWords);
        break;
    default:
        break;   // records without a drawing meaning here are skipped
    }
    return true;
}

void WmfPlayback::text(ByteReader& r, bool extended)
{
    const GdiFont& font = m_c.state().font;
    if (!extended) {
        const std::size_t n = r.u16("string length");
        const auto bytes = r.take(n, "string");
        if (n % 2)
            r.skip(1, "string padding");
        m_c.textOut(ReadPointYX(r), DecodeMetafileText(bytes, font), {}, 0, std::nullopt);
        return;
    }
    const QPointF ref = ReadPointYX(r);
    const std::size_t n = r.u16("string length");
    const std::uint16_t options = r.u16("text options");
    std::optional<QRectF> rect;
    if (options & (GdiCanvas::kEtoOpaque | GdiCanvas::kEtoClipped)) {
        const double l = r.i16("left"), t = r.i16("top"), rr = r.i16("right"), b = r.i16("bottom");
        rect = QRectF(QPointF(l, t), QPointF(rr, b));
    }
    const auto bytes = r.take(n, "string");
    if (n % 2 && r.remaining() > 0)
        r.skip(1, "string padding");
    // The dx array is there when the record still holds one value per byte.
    std::vector<double> dx;
    if (r.remaining() >= n * 2) {
        for (std::size_t i = 0; i < n; ++i)
            dx.push_back(r.i16("dx"));
    }
    const QString text = DecodeMetafileText(bytes, font);
    if (text.size() != qsizetype(n))
        dx.clear();   // a multi-byte code page: the byte advances no longer line up
    m_c.textOut(ref, text, dx, options, rect);
}

void WmfPlayback::bitmap(std::uint16_t fn, ByteReader& r, std::size_t recordWords)
{
    // Without a bitmap a blit record is one word shorter than its parameter
    // count says and fills with the brush ([MS-WMF] 2.3.1).
    const bool noBitmap = recordWords == std::size_t(fn >> 8) + 3;
    // The DIB records carry a colour usage and no reserved word; the others
    // keep the source size only when they stretch.
    const bool dib = fn == kStretchDib || fn == kSetDibToDev;
    const bool stretch = fn == kStretchBlt || fn == kDibStretchBlt || fn == kStretchDib;
    const std::uint32_t rop = fn == kSetDibToDev ? 0x00CC0020 : r.u32("raster operation");
    const std::uint16_t usage = dib ? r.u16("colour usage") : 0;
    if (fn == kSetDibToDev) {
        r.u16("scan count");
        r.u16("start scan");
    }
    double sw = 0, sh = 0;
    if (stretch) {
        sh = r.i16("source height");
        sw = r.i16("source width");
    }
    const double sy = r.i16("source y");
    const double sx = r.i16("source x");
    if (noBitmap && !dib)
        r.u16("reserved");
    const QRectF dest = ReadDestRect(r);
    if (!stretch) {
        sw = dest.width();
        sh = dest.height();
    }
    if (noBitmap) {
        m_c.blit(dest, QImage(), QRectF(), rop);
        return;
    }
    const GdiDcState& st = m_c.state();
    const bool deviceBitmap = fn == kBitBlt || fn == kStretchBlt;
    const QImage img = deviceBitmap
        // A monochrome device bitmap takes the text colour for 0 and the
        // background colour for 1.
        ? DecodeBitmap16(Rest(r), ToQColor(m_c.resolveColor(st.textColor)).rgb(),
                         ToQColor(m_c.resolveColor(st.bkColor)).rgb(), m_c.budget())
        : DecodePackedDib(Rest(r), m_c.budget(), m_c.dibPalette(usage));
    if (deviceBitmap) {
        // Device bitmaps count rows from the top.
        m_c.blit(dest, img, QRectF(sx, sy, sw, sh), rop);
        return;
    }
    if (img.isNull()) {
        m_c.blit(dest, img, QRectF(), rop);   // pattern operations still apply
        return;
    }
    // Source y counts from the bottom of a bottom-up DIB; pictures almost
    // always take the whole image, where the two agree.
    const QRectF src(sx, img.height() - sy - sh, sw, sh);
    m_c.blit(dest, img, src, rop);
}

// Plays record after record. A record whose contents are malformed is
// passed over and playback goes on with the next, as its size still says
// where that begins; a size that cannot be trusted ends playback.
void PlayRecords(WmfPlayback& playback, std::span<const std::uint8_t> data, std::size_t offset,
                 PlayResult& result, TDrawBudget& budget)
{
    ByteReader r(data);
    if (offset > data.size()) {
        result.end({1, offset, 0, "the records begin beyond the file's end"});
        return;
    }
    r.seek(offset, "records");
    while (!r.atEnd()) {
        const std::size_t start = r.position();
        if (result.records >= kMaxRecords) {
            result.end({result.records + 1, start, 0, "more records than a picture holds"});
            return;
        }
        if (r.remaining() < 6) {
            result.end({result.records + 1, start, 0, "the file ends inside a record's size and function"});
            return;
        }
        const std::size_t words = r.u32("record size");
        const std::uint16_t fn = r.u16("record function");
        budget.Record();
        ++result.records;
        if (words < 3 || words > (r.remaining() + 6) / 2) {
            result.end({result.records, start, fn,
                        "record size of " + std::to_string(words) + " words cannot be trusted (" +
                            std::to_string(r.remaining() + 6) + " bytes left)"});
            return;
        }
        ByteReader params = r.sub(words * 2 - 6, "record parameters");
        try {
            if (!playback.play(fn, params, words)) {
                result.complete = result.skippedCount == 0;
                return;
            }
        } catch (const TBudgetError&) {
            // The slide's budget is spent: not this record's fault, and
            // going on would spend more.
            throw;
        } catch (const ReadError& e) {
            // A malformed record (a region cut short, a bitmap that cannot
            // be decoded): passed over.
            result.skip({result.records, start, fn, e.what()});
        } catch (const PictureError& e) {
            result.skip({result.records, start, fn, e.what()});
        }
    }
    // The records ran out without an end record.
    result.end({result.records + 1, r.position(), 0, "the file ends without an end record"});
}

} // namespace

PlayResult PlayWmf(QPainter& painter, const QRectF& dest, std::span<const std::uint8_t> data,
                   const PlaceableWmfHeader& header, TDrawBudget& budget)
{
    PlayResult result;
    const double boxW = std::abs(double(header.box.width()));
    const double boxH = std::abs(double(header.box.height()));
    if (boxW == 0 || boxH == 0 || dest.isEmpty())
        return result;

    // The reference device has one pixel per unit of the bounding box; it
    // is stretched onto the destination. The window starts as the box.
    GdiCanvas::Device device;
    device.toDest = QTransform::fromScale(dest.width() / boxW, dest.height() / boxH) *
                    QTransform::fromTranslate(dest.left(), dest.top());
    device.dest = dest;
    device.pixelsPerMmX = device.pixelsPerMmY = header.unitsPerInch / 25.4;
    GdiDcState initial;
    initial.mapMode = kMmAnisotropic;
    initial.windowOrg = QPointF(std::min(header.box.left(), header.box.left() + header.box.width()),
                                std::min(header.box.top(), header.box.top() + header.box.height()));
    initial.windowExt = QSizeF(boxW, boxH);
    initial.viewportExt = QSizeF(boxW, boxH);
    GdiCanvas canvas(painter, device, initial, budget);
    canvas.setTableLimit(std::max(header.objectCount, 1));
    WmfPlayback playback(canvas);

    PlayRecords(playback, data, header.recordsOffset, result, budget);
    return result;
}

} // namespace sld
