/*
 * Plays the records of an enhanced metafile onto a QPainter by way of a GdiCanvas. PlayEmf finds
 * the frame, maps it onto the destination and sets up the canvas; PlayRecords then walks the data,
 * cuts out one record at a time by its declared size and hands it to EmfPlayback, which reads the
 * parameters and calls the canvas. Device state and the object table live in the canvas, so
 * records must be played in file order: a selected pen or a clip acts on what comes later. A
 * malformed record is noted in the PlayResult and passed over, an unusable size ends the picture,
 * and a spent budget is thrown on to the caller.
 */
#include "platform/metafile/EmfPlayer.h"

#include "platform/io/ByteReader.h"
#include "platform/metafile/Charset.h"
#include "platform/metafile/Dib.h"
#include "platform/metafile/GdiCanvas.h"
#include "platform/metafile/RecordReaders.h"
#include "platform/picture/DrawBudget.h"
#include "platform/picture/Graphic.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace sld {

namespace {

// Record types of [MS-EMF] 2.1.1 that are played.
enum : std::uint32_t {
    kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5,
    kPolylineTo = 6, kPolyPolyline = 7, kPolyPolygon = 8, kSetWindowExtEx = 9,
    kSetWindowOrgEx = 10, kSetViewportExtEx = 11, kSetViewportOrgEx = 12, kEof = 14,
    kSetPixelV = 15, kSetMapMode = 17, kSetBkMode = 18, kSetPolyFillMode = 19, kSetRop2 = 20, kSetStretchBltMode = 21,
    kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25, kOffsetClipRgn = 26,
    kMoveToEx = 27, kExcludeClipRect = 29, kIntersectClipRect = 30, kScaleViewportExtEx = 31,
    kScaleWindowExtEx = 32, kSaveDc = 33, kRestoreDc = 34, kSetWorldTransform = 35,
    kModifyWorldTransform = 36, kSelectObject = 37, kCreatePen = 38, kCreateBrushIndirect = 39,
    kDeleteObject = 40, kEllipse = 42, kRectangle = 43, kRoundRect = 44, kArc = 45, kChord = 46,
    kPie = 47, kSelectPalette = 48, kCreatePalette = 49, kSetPaletteEntries = 50, kLineTo = 54,
    kArcTo = 55, kSetArcDirection = 57, kBeginPath = 59, kEndPath = 60, kCloseFigure = 61,
    kFillPath = 62, kStrokeAndFillPath = 63, kStrokePath = 64, kSelectClipPath = 67,
    kAbortPath = 68, kGdiComment = 70, kExtSelectClipRgn = 75, kBitBlt = 76, kStretchBlt = 77,
    kSetDiBitsToDevice = 80, kStretchDiBits = 81, kExtCreateFontIndirectW = 82,
    kExtTextOutA = 83, kExtTextOutW = 84, kPolyBezier16 = 85, kPolygon16 = 86, kPolyline16 = 87,
    kPolyBezierTo16 = 88, kPolylineTo16 = 89, kPolyPolyline16 = 90, kPolyPolygon16 = 91,
    kCreateMonoBrush = 93, kCreateDibPatternBrushPt = 94, kExtCreatePen = 95,
    kAngleArc = 41, kPolyDraw = 56, kPolyDraw16 = 92, kFillRgn = 71, kInvertRgn = 73,
    kPaintRgn = 74, kSmallTextOut = 108, kSetMiterLimit = 58, kAlphaBlend = 114, kTransparentBlt = 116,
    kGradientFill = 118,
};

// The records that put something on the page, for telling a file that
// draws only through EMF+ from one that draws with GDI records too.
bool Draws(std::uint32_t type)
{
    // Keep this list in step with play: a drawing record missing here could make a picture with
    // EMF+ comments count as EMF+ only, although its GDI records draw.
    static const std::uint32_t drawing[] = {
        kPolyBezier, kPolygon, kPolyline, kPolyBezierTo, kPolylineTo, kPolyPolyline, kPolyPolygon,
        kSetPixelV, kEllipse, kRectangle, kRoundRect, kArc, kChord, kPie, kLineTo, kArcTo,
        kFillPath, kStrokeAndFillPath, kStrokePath, kBitBlt, kStretchBlt, kSetDiBitsToDevice,
        kStretchDiBits, kExtTextOutA, kExtTextOutW, kPolyBezier16, kPolygon16, kPolyline16,
        kPolyBezierTo16, kPolylineTo16, kPolyPolyline16, kPolyPolygon16, kAngleArc, kPolyDraw,
        kPolyDraw16, kFillRgn, kInvertRgn, kPaintRgn, kSmallTextOut, kAlphaBlend, kTransparentBlt,
        kGradientFill,
    };
    return std::find(std::begin(drawing), std::end(drawing), type) != std::end(drawing);
}

// An EMR_COMMENT that carries EMF+ records: its data begins with the
// "EMF+" identifier.
constexpr std::uint32_t kEmfPlusId = 0x2B464D45u;

// The type, the size and the comment's data length take 12 bytes, so the identifier fills bytes 12
// to 15 and a record under 16 bytes cannot hold one.
bool IsEmfPlusComment(std::uint32_t type, std::span<const std::uint8_t> record)
{
    if (type != kGdiComment || record.size() < 16)
        return false;
    ByteReader r(record.subspan(12, 4));
    return r.u32("comment identifier") == kEmfPlusId;
}

// PlayRecords stops at this count. Records that draw nothing count too, so the length of the walk
// is bounded whatever they hold.
constexpr std::size_t kMaxRecords = 1'000'000;
// Marks an object index as a stock object's number. Table indexes cannot reach this bit, as the
// handle count comes from an int.
constexpr std::uint32_t kStockFlag = 0x80000000u;
constexpr std::uint32_t kEtoNoRect = 0x100, kEtoGlyphIndex = 0x10, kEtoPdy = 0x2000,
                        kEtoSmallChars = 0x200;

// A block of a record named by offset and size from the record's start.
std::span<const std::uint8_t> Slice(std::span<const std::uint8_t> record, std::uint32_t off,
                                    std::uint32_t size, const ByteReader& r)
{
    // Comparing the size with what is left after the offset avoids adding the two, which could
    // wrap: 16 plus 0xFFFFFFF8 is 8 in 32 bits. The reader serves only to raise the error.
    if (off > record.size() || size > record.size() - off)
        r.fail("block outside its record");
    return record.subspan(off, size);
}

QRectF ReadRectL(ByteReader& r)
{
    // Separate variables fix the order of the reads; as arguments of one constructor call they
    // could run in any order. The edges are kept as given, so a right edge left of the left one
    // makes a negative width.
    const double l = r.i32("left"), t = r.i32("top"), rr = r.i32("right"), b = r.i32("bottom");
    return QRectF(QPointF(l, t), QPointF(rr, b));
}

QPointF ReadPointL(ByteReader& r)
{
    const double x = r.i32("x");
    const double y = r.i32("y");
    return {x, y};
}

// The 16-bit form of a point is signed as well, and widening it to double lets both forms share
// the code that follows.
QPointF ReadPointS(ByteReader& r)
{
    const double x = r.i16("x");
    const double y = r.i16("y");
    return {x, y};
}

// Extents are signed, and a negative one is kept, since in GDI it mirrors the axis.
QSizeF ReadSizeL(ByteReader& r)
{
    const QPointF p = ReadPointL(r);
    return {p.x(), p.y()};
}

// count UTF-16 code units, checked against what the reader holds first.
QString ReadUtf16(ByteReader& r, std::size_t count)
{
    r.require(count * 2, "string");
    QString text;
    text.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i)
        text += QChar(char16_t(r.u16("character")));
    return text;
}

// Where a record holds a DIB: offset and size, from the record's start, of
// its header and of its bits.
struct DibBlocks {
    // A cbInfo of 0 means that the record carries no bitmap.
    std::uint32_t offInfo = 0, cbInfo = 0, offBits = 0, cbBits = 0;
};

DibBlocks ReadDibBlocks(ByteReader& r)
{
    const std::uint32_t offInfo = r.u32("bitmap info offset"), cbInfo = r.u32("bitmap info size");
    const std::uint32_t offBits = r.u32("bits offset"), cbBits = r.u32("bits size");
    return {offInfo, cbInfo, offBits, cbBits};
}

// The offsets count from the record's type field, so the blocks are cut from the whole record and
// not from the parameters r is reading. A null palette means that the colour table holds RGB
// values.
QImage DecodeRecordDib(std::span<const std::uint8_t> record, const DibBlocks& dib,
                       const DibPalette* palette, const ByteReader& r, TDrawBudget& budget)
{
    return DecodeDib(Slice(record, dib.offInfo, dib.cbInfo, r), Slice(record, dib.offBits, dib.cbBits, r),
                     budget, palette);
}

QPolygonF ReadPoints(ByteReader& r, std::size_t count, bool small)
{
    // A point takes 4 bytes in the 16-bit form and 8 in the 32-bit one. Testing the count before
    // reserving memory makes a false count fail without a large allocation.
    r.require(count * (small ? 4 : 8), "points");
    QPolygonF pts;
    pts.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i)
        pts << (small ? ReadPointS(r) : ReadPointL(r));
    return pts;
}

// Copying the bytes reads the bit pattern as a float without breaking the aliasing rules:
// 0x3F800000 becomes 1.0. NaN and infinity pass through; ReadXform tests for them itself.
float ReadFloat(ByteReader& r, const char* what)
{
    const std::uint32_t bits = r.u32(what);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// RGNDATA: a 32-byte header (size, type, rectangle count, size, bounds)
// and the rectangles, in device units.
QRegion ReadRgnData(ByteReader& rgn)
{
    rgn.u32("region header size");
    rgn.u32("region type");
    const std::size_t n = rgn.u32("rectangle count");
    rgn.u32("region size");
    ReadRectL(rgn);
    rgn.require(n * 16, "region rectangles");
    QRegion region;
    // Beyond 10,000 rectangles the rest are ignored, which bounds the cost of joining them into
    // one region.
    for (std::size_t i = 0; i < n && i < 10000; ++i) {
        const QRectF rc = ReadRectL(rgn).normalized();
        // Empty rectangles add nothing, and the limits of a million units keep the edges well
        // inside the range of int for toRect.
        if (rc.width() > 0 && rc.height() > 0 && std::abs(rc.left()) < 1e6 &&
            std::abs(rc.top()) < 1e6 && rc.width() < 1e6 && rc.height() < 1e6)
            region += rc.toRect();
    }
    return region;
}

bool ReadXform(ByteReader& r, QTransform& t)
{
    // The file stores the two matrix rows and then the offsets, which is also the argument order
    // of QTransform's constructor.
    float v[6];
    for (float& f : v) {
        f = ReadFloat(r, "transform");
        if (!std::isfinite(f) || std::abs(f) > 1e7f)
            return false;
    }
    t = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
    // A matrix that flattens the plane, such as one whose scales are both 0, has no inverse and is
    // refused, though t already holds it by then.
    return t.isInvertible();
}

// Carries out single records. It keeps no drawing state itself: whatever outlasts a record goes
// into the canvas, and m_handles is just the table size that indexes are tested against.
class EmfPlayback {
public:
    EmfPlayback(GdiCanvas& c, std::size_t handles) : m_c(c), m_handles(handles) {}
    // The reader starts behind the type and size, while record is the whole record, for offsets
    // that count from its start. False comes back for the end record alone.
    bool play(std::uint32_t type, ByteReader& r, std::span<const std::uint8_t> record);

private:
    // Slot 0 of an EMF handle table stands for the metafile itself, so objects use 1 up to
    // m_handles - 1. With a table of one slot no index is valid.
    bool validIndex(std::uint32_t i) const { return i > 0 && i < m_handles; }
    void poly(std::uint32_t type, ByteReader& r);
    void polyPoly(std::uint32_t type, ByteReader& r);
    void text(bool wide, ByteReader& r, std::span<const std::uint8_t> record);
    void smallText(ByteReader& r);
    void bitmap(std::uint32_t type, ByteReader& r, std::span<const std::uint8_t> record);
    void blend(std::uint32_t type, ByteReader& r, std::span<const std::uint8_t> record);
    void gradientFill(ByteReader& r);
    GdiCanvas& m_c;
    std::size_t m_handles;
};

// Plays the ten records that hold a single run of points. The comparison that picks the 16-bit
// form holds for these ten types alone, so another type sent here needs a test of its own.
void EmfPlayback::poly(std::uint32_t type, ByteReader& r)
{
    ReadRectL(r);   // bounds
    const std::size_t n = r.u32("point count");
    const bool small = type >= kPolyBezier16;
    const QPolygonF pts = ReadPoints(r, n, small);
    // The 16-bit types 85 to 89 follow the order of 2 to 6, so subtracting folds them together: 89
    // - 85 + 2 is 6, kPolylineTo.
    switch (small ? type - kPolyBezier16 + kPolyBezier : type) {
    case kPolyBezier: m_c.polyBezier(pts); break;
    case kPolygon: m_c.polygon(pts); break;
    case kPolyline: m_c.polyline(pts); break;
    case kPolyBezierTo: m_c.polyBezierTo(pts); break;
    case kPolylineTo: m_c.polylineTo(pts); break;
    default: break;
    }
}

// The counts come first, then the points of all the polygons in one run. Counts of 3 and 4 with a
// total of 7 give the first three points to one polygon and the next four to the other.
void EmfPlayback::polyPoly(std::uint32_t type, ByteReader& r)
{
    ReadRectL(r);
    const std::size_t polys = r.u32("polygon count");
    const std::size_t total = r.u32("point count");
    // The counts must be in the record before a vector is sized by their number.
    r.require(polys * 4, "polygon point counts");
    std::vector<std::size_t> counts(polys);
    std::size_t sum = 0;
    for (auto& n : counts) {
        n = r.u32("point count");
        sum += n;
        // Testing after each addition stops at the first count that goes too far. A sum below the
        // total is accepted, and the points left over are not read.
        if (sum > total)
            r.fail("polygon point counts exceed the total");
    }
    const bool small = type == kPolyPolyline16 || type == kPolyPolygon16;
    std::vector<QPolygonF> all;
    for (std::size_t n : counts)
        all.push_back(ReadPoints(r, n, small));
    if (type == kPolyPolygon || type == kPolyPolygon16)
        m_c.polyPolygon(all);
    else
        m_c.polyPolyline(all);
}

// Reads the whole vertex list first, as the shapes after it name their corners by index into that
// list.
void EmfPlayback::gradientFill(ByteReader& r)
{
    ReadRectL(r);   // bounds
    const std::size_t nVertices = r.u32("vertex count");
    const std::size_t nShapes = r.u32("gradient count");
    const std::uint32_t mode = r.u32("gradient mode");
    // TRIVERTEX: x, y and 16-bit red, green, blue, alpha; of each colour
    // the high byte counts.
    r.require(nVertices * 16, "vertices");
    // The check above ties this allocation to bytes that are really there, 16 for each vertex.
    std::vector<GdiCanvas::GradientVertex> v(nVertices);
    for (auto& vertex : v) {
        const QPointF at = ReadPointL(r);
        // Shifting by 8 brings a 16-bit channel to 0..255: 0x8000 becomes 128.
        const int red = r.u16("red") >> 8, green = r.u16("green") >> 8, blue = r.u16("blue") >> 8;
        r.u16("alpha");
        vertex = {at, QColor(red, green, blue)};
    }
    // GRADIENT_FILL_RECT_H 0 and _V 1 name two vertices a shape,
    // GRADIENT_FILL_TRIANGLE 2 three.
    if (mode > 2)
        r.fail("unknown gradient mode");
    const std::size_t corners = mode == 2 ? 3 : 2;
    r.require(nShapes * corners * 4, "gradient shapes");
    for (std::size_t i = 0; i < nShapes; ++i) {
        std::uint32_t index[3] = {};
        for (std::size_t k = 0; k < corners; ++k)
            index[k] = r.u32("vertex index");
        // Leaves out this one shape and draws the others, where failing would end the record at
        // this point.
        if (std::any_of(index, index + corners, [&](std::uint32_t x) { return x >= nVertices; }))
            continue;   // names a vertex the record does not hold
        if (mode == 2)
            m_c.gradientTriangle(v[index[0]], v[index[1]], v[index[2]]);
        else
            m_c.gradientRect(v[index[0]], v[index[1]], mode == 1);
    }
}

// One switch over the record type. The reader covers this record alone, so a case may stop before
// its end without shifting the next record; types that are not handled also return true and
// playback goes on.
bool EmfPlayback::play(std::uint32_t type, ByteReader& r, std::span<const std::uint8_t> record)
{
    // A reference to the live state: plain attributes are written straight into it, while mapping,
    // clipping, paths and objects go through the canvas's methods.
    GdiDcState& st = m_c.state();
    switch (type) {
    case kEof: return false;
    case kHeader: break;
    case kPolyBezier: case kPolygon: case kPolyline: case kPolyBezierTo: case kPolylineTo:
    case kPolyBezier16: case kPolygon16: case kPolyline16: case kPolyBezierTo16:
    case kPolylineTo16:
        poly(type, r);
        break;
    case kPolyPolyline: case kPolyPolygon: case kPolyPolyline16: case kPolyPolygon16:
        polyPoly(type, r);
        break;
    case kSetWindowExtEx: m_c.setWindowExt(ReadSizeL(r)); break;
    case kSetWindowOrgEx: m_c.setWindowOrg(ReadPointL(r)); break;
    case kSetViewportExtEx: m_c.setViewportExt(ReadSizeL(r)); break;
    case kSetViewportOrgEx: m_c.setViewportOrg(ReadPointL(r)); break;
    case kScaleViewportExtEx:
    case kScaleWindowExtEx: {
        // The file gives each axis as a numerator followed by its denominator, x before y, for
        // both records.
        const double xn = r.i32("x numerator"), xd = r.i32("x denominator");
        const double yn = r.i32("y numerator"), yd = r.i32("y denominator");
        if (type == kScaleWindowExtEx)
            m_c.scaleWindowExt(xn, xd, yn, yd);
        else
            m_c.scaleViewportExt(xn, xd, yn, yd);
        break;
    }
    case kSetPixelV: {
        // The point is read in its own statement so that its two coordinates surely come before
        // the colour.
        const QPointF p = ReadPointL(r);
        m_c.setPixel(p, r.u32("colour"));
        break;
    }
    case kSetMapMode: m_c.setMapMode(int(r.u32("mapping mode"))); break;
    // 2 is OPAQUE; other values count as transparent.
    case kSetBkMode: st.bkOpaque = r.u32("background mode") == 2; break;
    // 2 is WINDING; other values mean the alternate rule.
    case kSetPolyFillMode: st.winding = r.u32("fill mode") == 2; break;
    case kSetRop2: {
        const std::uint32_t rop = r.u32("raster operation");
        // The binary raster operations are numbered 1 to 16; a number outside that range leaves
        // the current one in force.
        if (rop >= 1 && rop <= 16)
            st.rop2 = int(rop);
        break;
    }
    // 4 is HALFTONE; the other stretch modes are not told apart.
    case kSetStretchBltMode: st.stretchHalftone = r.u32("stretch mode") == 4; break;
    case kSetTextAlign: st.textAlign = r.u32("text alignment"); break;
    case kSetTextColor: st.textColor = r.u32("colour"); break;
    case kSetBkColor: st.bkColor = r.u32("colour"); break;
    // 2 is AD_CLOCKWISE; other values count as anticlockwise.
    case kSetArcDirection: st.clockwise = r.u32("arc direction") == 2; break;
    case kOffsetClipRgn: m_c.offsetClip(ReadPointL(r)); break;
    case kMoveToEx: m_c.moveTo(ReadPointL(r)); break;
    case kLineTo: m_c.lineTo(ReadPointL(r)); break;
    case kExcludeClipRect: m_c.excludeClipRect(ReadRectL(r)); break;
    case kIntersectClipRect: m_c.intersectClipRect(ReadRectL(r)); break;
    case kSaveDc: m_c.saveDc(); break;
    // Signed, because GDI counts negative numbers back from the latest save: -1 is the last state
    // saved.
    case kRestoreDc: m_c.restoreDc(r.i32("saved DC")); break;
    case kSetWorldTransform: {
        QTransform t;
        // An unusable matrix leaves the world transform as it was.
        if (ReadXform(r, t))
            m_c.setWorld(t);
        break;
    }
    case kModifyWorldTransform: {
        QTransform t;
        const bool ok = ReadXform(r, t);
        const std::uint32_t mode = r.u32("transform mode");
        // Mode 1 is MWT_IDENTITY, which by definition resets the transform and ignores the matrix,
        // so a singular matrix does not stand in its way.
        if (ok || mode == 1)
            m_c.modifyWorld(t, int(mode));
        break;
    }
    case kSelectObject:
    case kSelectPalette: {
        const std::uint32_t index = r.u32("object index");
        // 0x80000004 selects stock object 4. An index without the flag that lies outside the table
        // is ignored, and the selection stays as it is.
        if (index & kStockFlag)
            m_c.selectStockObject(index & ~kStockFlag);
        else if (validIndex(index))
            m_c.selectObject(index);
        break;
    }
    case kDeleteObject: {
        const std::uint32_t index = r.u32("object index");
        // A stock object's index carries the high bit and so fails this test, which makes deleting
        // one do nothing.
        if (validIndex(index))
            m_c.deleteObject(index);
        break;
    }
    case kCreatePen: {
        const std::uint32_t index = r.u32("pen index");
        GdiPen pen;
        pen.style = r.u32("pen style");
        pen.width = std::abs(double(r.i32("pen width")));
        // The width is stored as a point of which x alone counts; y is read to get to the colour
        // behind it.
        r.i32("pen width y");
        pen.color = r.u32("pen colour");
        // As in the other create records, an index outside the table drops the object without
        // failing the record.
        if (validIndex(index))
            m_c.createObjectAt(index, pen);
        break;
    }
    case kExtCreatePen: {
        const std::uint32_t index = r.u32("pen index");
        // The bitmap of a patterned pen is not decoded; these four fields are passed over to reach
        // the style.
        r.u32("bitmap info offset");
        r.u32("bitmap info size");
        r.u32("bits offset");
        r.u32("bits size");
        GdiPen pen;
        pen.style = r.u32("pen style");
        pen.width = r.u32("pen width");
        const std::uint32_t brushStyle = r.u32("pen brush style");
        pen.color = r.u32("pen colour");
        r.u32("pen hatch");
        const std::size_t entries = r.u32("style entry count");
        r.require(entries * 4, "style entries");
        // GDI allows a user style at most 16 entries. Further ones are ignored, though the record
        // must still hold as many as it declares.
        for (std::size_t i = 0; i < entries && i < 16; ++i)
            pen.userDashes.push_back(r.u32("style entry"));
        // A pen with a null brush draws nothing, so its line style becomes the null one; the bits
        // outside the style mask are kept.
        if (brushStyle == kBsNull)
            pen.style = (pen.style & ~kPsStyleMask) | kPsNull;
        if (validIndex(index))
            m_c.createObjectAt(index, pen);
        break;
    }
    case kCreateBrushIndirect: {
        const std::uint32_t index = r.u32("brush index");
        GdiBrush brush;
        brush.style = r.u32("brush style");
        brush.color = r.u32("brush colour");
        brush.hatch = r.u32("brush hatch");
        // Solid, null and hatched are the styles drawn from this record; others are painted solid
        // in the brush's colour.
        if (brush.style != kBsSolid && brush.style != kBsNull && brush.style != kBsHatched)
            brush.style = kBsSolid;
        if (validIndex(index))
            m_c.createObjectAt(index, brush);
        break;
    }
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt: {
        const std::uint32_t index = r.u32("brush index");
        const std::uint32_t usage = r.u32("colour usage");
        const DibBlocks dib = ReadDibBlocks(r);
        GdiBrush brush;
        brush.style = kBsDibPatternPt;
        brush.color = 0x808080;
        // Usage 0 is DIB_RGB_COLORS: for a monochrome brush the usage field of the record is read
        // but not followed.
        brush.pattern = DecodeRecordDib(record, dib, m_c.dibPalette(type == kCreateMonoBrush ? 0 : usage), r,
                                        m_c.budget());
        m_c.keepForPlayback(brush.pattern);
        if (type == kCreateMonoBrush)
            brush.monochrome = true;
        if (validIndex(index))
            m_c.createObjectAt(index, brush);
        break;
    }
    case kExtCreateFontIndirectW: {
        const std::uint32_t index = r.u32("font index");
        const GdiFont f = ReadLogFontW(r);
        if (validIndex(index))
            m_c.createObjectAt(index, f);
        break;
    }
    case kCreatePalette: {
        const std::uint32_t index = r.u32("palette index");
        r.u16("palette version");
        // The entry count is 16 bits wide here, behind a version field, but 32 bits in the record
        // that changes entries.
        const std::size_t n = r.u16("palette entries");
        const GdiPalette pal{ReadPaletteEntries(r, n)};
        if (validIndex(index))
            m_c.createObjectAt(index, pal);
        break;
    }
    case kSetPaletteEntries: {
        const std::uint32_t index = r.u32("palette index");
        const std::uint32_t start = r.u32("palette start");
        const std::size_t n = r.u32("palette entries");
        const auto entries = ReadPaletteEntries(r, n);
        if (validIndex(index))
            m_c.setPaletteEntries(index, start, entries);
        break;
    }
    case kEllipse: m_c.ellipse(ReadRectL(r)); break;
    case kRectangle: m_c.rectangle(ReadRectL(r)); break;
    case kRoundRect: {
        const QRectF box = ReadRectL(r);
        const double w = r.i32("corner width"), h = r.i32("corner height");
        m_c.roundRect(box, {w, h});
        break;
    }
    // The four records share one layout. In GDI the two points need not lie on the ellipse: the
    // lines from its centre through them mark where the arc starts and ends.
    case kArc: case kChord: case kPie: case kArcTo: {
        const QRectF box = ReadRectL(r);
        const QPointF s = ReadPointL(r), e = ReadPointL(r);
        m_c.arc(box, s, e,
                type == kArc ? GdiCanvas::ArcKind::Arc
                : type == kChord ? GdiCanvas::ArcKind::Chord
                : type == kPie ? GdiCanvas::ArcKind::Pie : GdiCanvas::ArcKind::ArcTo);
        break;
    }
    case kBeginPath: m_c.beginPath(); break;
    case kEndPath: m_c.endPath(); break;
    case kCloseFigure: m_c.closeFigure(); break;
    case kFillPath: m_c.fillPath(); break;
    case kStrokeAndFillPath: m_c.strokeAndFillPath(); break;
    case kStrokePath: m_c.strokePath(); break;
    case kAbortPath: m_c.abortPath(); break;
    case kSelectClipPath: m_c.selectClipPath(int(r.u32("region mode"))); break;
    case kGdiComment:
        break;   // EMF+ and other comments: the GDI records that follow draw
    case kExtSelectClipRgn: {
        const std::uint32_t cb = r.u32("region data size");
        const std::uint32_t mode = r.u32("region mode");
        // A record without region data is not the same as one with an empty region. GDI uses it
        // with the copy mode to remove the clip, so it is passed on as no region at all.
        if (cb == 0) {
            m_c.selectClipRegion(std::nullopt, int(mode));
            break;
        }
        // The region gets a reader of its own, so a false rectangle count is measured against the
        // declared region size.
        ByteReader rgn = r.sub(cb, "region data");
        m_c.selectClipRegion(ReadRgnData(rgn), int(mode));
        break;
    }
    case kFillRgn:
    case kPaintRgn:
    case kInvertRgn: {
        ReadRectL(r);   // bounds
        const std::uint32_t cb = r.u32("region data size");
        std::uint32_t brushIndex = 0;
        // Only the fill record has this field, between the size and the region; reading it for the
        // others would take the first bytes of the region.
        if (type == kFillRgn)
            brushIndex = r.u32("brush index");
        ByteReader rgn = r.sub(cb, "region data");
        const QRegion region = ReadRgnData(rgn);
        if (type == kInvertRgn) {
            m_c.invertRegion(region, true);
        } else if (type == kPaintRgn) {
            // A paint record names no brush, as GDI paints with the selected one.
            m_c.fillRegion(region, true, std::nullopt);
        } else {
            // Stays empty for a stock number of 5 or more, an unused slot or an object that is no
            // brush. Nothing is filled then, as passing the empty optional on would ask for the
            // same as a paint record.
            std::optional<GdiBrush> brush;
            if (brushIndex & kStockFlag) {
                // The solid stock brushes; NULL_BRUSH (5) would paint nothing.
                const std::uint32_t stock = brushIndex & ~kStockFlag;
                if (stock < 5)
                    brush = GdiCanvas::StockBrush(stock);
            } else if (validIndex(brushIndex)) {
                if (const GdiObject* o = m_c.object(brushIndex))
                    if (const auto* b = std::get_if<GdiBrush>(o))
                        brush = *b;
            }
            if (brush)
                m_c.fillRegion(region, true, brush);
        }
        break;
    }
    case kAngleArc: {
        const QPointF c = ReadPointL(r);
        const double radius = r.u32("radius");
        const double start = ReadFloat(r, "start angle");
        const double sweep = ReadFloat(r, "sweep angle");
        m_c.angleArc(c, radius, start, sweep);
        break;
    }
    case kPolyDraw:
    case kPolyDraw16: {
        ReadRectL(r);
        const std::size_t n = r.u32("point count");
        const QPolygonF pts = ReadPoints(r, n, type == kPolyDraw16);
        // One type byte a point follows the points, so the points must have been read before this.
        // Too few type bytes fail the record.
        m_c.polyDraw(pts, r.take(n, "point types"));
        break;
    }
    case kSmallTextOut: smallText(r); break;
    case kSetMiterLimit: {
        const std::uint32_t limit = r.u32("miter limit");
        // GDI has no miter limit under 1. A value outside 1 to 1000 keeps the limit that is in
        // force.
        if (limit >= 1 && limit <= 1000)
            st.miterLimit = limit;
        break;
    }
    case kExtTextOutA: text(false, r, record); break;
    case kExtTextOutW: text(true, r, record); break;
    case kBitBlt: case kStretchBlt: case kSetDiBitsToDevice: case kStretchDiBits:
        bitmap(type, r, record);
        break;
    case kAlphaBlend: case kTransparentBlt:
        blend(type, r, record);
        break;
    case kGradientFill: gradientFill(r); break;
    default:
        break;   // records without a drawing meaning here are skipped
    }
    return true;
}

// Plays both ExtTextOut records: the string and the advances lie at offsets from the record's
// start, and the wide flag tells UTF-16 text from bytes in the font's character set. The font must
// be selected already, since it decides how the text is decoded.
void EmfPlayback::text(bool wide, ByteReader& r, std::span<const std::uint8_t> record)
{
    ReadRectL(r);               // bounds
    const bool advanced = r.u32("graphics mode") == 2;   // GM_ADVANCED
    r.u32("x scale");
    r.u32("y scale");
    const QPointF ref = ReadPointL(r);
    const std::uint32_t chars = r.u32("character count");
    const std::uint32_t offString = r.u32("string offset");
    const std::uint32_t options = r.u32("text options");
    std::optional<QRectF> rect;
    // With the no-rectangle flag the field is missing from the record, and the advance offset
    // follows the options directly.
    if (!(options & kEtoNoRect))
        rect = ReadRectL(r);
    const std::uint32_t offDx = r.u32("dx offset");
    if (options & kEtoGlyphIndex)
        return;   // glyph numbers of the original font mean nothing in another one
    // Must come before the doubling below, which is done in 32 bits: 0x80000001 characters would
    // wrap to 2 bytes and pass as a short string.
    if (chars > record.size())
        r.fail("character count beyond the record");
    const auto bytes = Slice(record, offString, chars * (wide ? 2 : 1), r);
    QString text;
    if (wide) {
        ByteReader s(bytes);
        text = MapWideMetafileText(ReadUtf16(s, chars), m_c.state().font);
    } else {
        text = DecodeMetafileText(bytes, m_c.state().font);
    }
    std::vector<double> dx;
    // There is one advance for each stored character. When two bytes of an East Asian code page
    // decode to one character the lengths differ, and the advances are dropped because they would
    // land on the wrong characters.
    if (offDx != 0 && qsizetype(chars) == text.size()) {
        // With the PDY flag each character has a pair, dx and dy, of which dx is used: 10
        // characters then need 80 bytes in place of 40.
        const std::uint32_t step = (options & kEtoPdy) ? 8 : 4;
        if (std::uint64_t(chars) * step <= record.size()) {
            ByteReader d(Slice(record, offDx, chars * step, r));
            for (std::uint32_t i = 0; i < chars; ++i) {
                dx.push_back(d.i32("dx"));
                if (step == 8)
                    d.i32("dy");
            }
        } else {
            r.fail("dx array beyond the record");
        }
    }
    m_c.textOut(ref, text, dx, options, rect, advanced);
}

// The compact text record: it has no bounds in front and no offsets, and the string follows the
// fixed fields directly. It carries no advances either, so an empty list goes to the canvas.
void EmfPlayback::smallText(ByteReader& r)
{
    const QPointF ref = ReadPointL(r);
    const std::uint32_t chars = r.u32("character count");
    const std::uint32_t options = r.u32("text options");
    const bool advanced = r.u32("graphics mode") == 2;   // GM_ADVANCED
    r.u32("x scale");
    r.u32("y scale");
    std::optional<QRectF> rect;
    // Must be read before the string, which begins right behind the rectangle when there is one.
    if (!(options & kEtoNoRect))
        rect = ReadRectL(r);
    if (options & kEtoGlyphIndex)
        return;
    QString text;
    // With this flag a character takes one byte and is decoded by the font's character set;
    // without it the string is UTF-16.
    if (options & kEtoSmallChars) {
        text = DecodeMetafileText(r.take(chars, "string"), m_c.state().font);
    } else {
        text = MapWideMetafileText(ReadUtf16(r, chars), m_c.state().font);
    }
    m_c.textOut(ref, text, {}, options, rect, advanced);
}

// Plays the two copies that mix the source with what is there. Their layouts match except for one
// 32-bit field, which holds either four blend bytes or the colour to leave out.
void EmfPlayback::blend(std::uint32_t type, ByteReader& r, std::span<const std::uint8_t> record)
{
    ReadRectL(r);   // bounds
    const double dx = r.i32("x"), dy = r.i32("y"), dw = r.i32("width"), dh = r.i32("height");
    GdiCanvas::BlitBlend how;
    if (type == kAlphaBlend) {
        r.u8("blend operation");
        r.u8("blend flags");
        // A constant alpha of 255 gives 1.0, and 51 gives 0.2.
        how.opacity = r.u8("constant alpha") / 255.0;
        how.perPixelAlpha = (r.u8("alpha format") & 1) != 0;   // AC_SRC_ALPHA
    } else {
        how.transparent = r.u32("transparent colour");
    }
    const double sx = r.i32("source x"), sy = r.i32("source y");
    // Six floats of four bytes each; the source's own transform is not applied.
    r.skip(24, "source transform");
    r.u32("source background");
    r.u32("colour usage");
    const DibBlocks dib = ReadDibBlocks(r);
    const double sw = r.i32("source width"), sh = r.i32("source height");
    // Without a source bitmap there is nothing to mix.
    if (dib.cbInfo == 0)
        return;
    const auto info = Slice(record, dib.offInfo, dib.cbInfo, r);
    const auto bits = Slice(record, dib.offBits, dib.cbBits, r);
    // The fourth byte of a 32-bit pixel is kept as alpha only if the record asks for it; otherwise
    // it has no effect on the result.
    const QImage img = how.perPixelAlpha ? DecodeDibWithAlpha(info, bits, m_c.budget())
                                         : DecodeDib(info, bits, m_c.budget());
    m_c.blit(QRectF(dx, dy, dw, dh), img, QRectF(sx, sy, sw, sh), 0x00CC0020, how);
}

// Brings four record layouts to one blit call. BitBlt and StretchBlt put the destination size
// before the source, while the two DIB records begin with the source rectangle and put the colour
// usage behind the bitmap offsets, so the reads cannot be merged.
void EmfPlayback::bitmap(std::uint32_t type, ByteReader& r, std::span<const std::uint8_t> record)
{
    ReadRectL(r);   // bounds
    double dx, dy, dw = 0, dh = 0, sx, sy, sw = 0, sh = 0;
    // 0x00CC0020 is SRCCOPY, a plain copy. It stays in force for SetDIBitsToDevice, whose record
    // has no raster operation.
    std::uint32_t rop = 0x00CC0020, usage = 0;
    DibBlocks dib;
    if (type == kBitBlt || type == kStretchBlt) {
        dx = r.i32("x");
        dy = r.i32("y");
        dw = r.i32("width");
        dh = r.i32("height");
        rop = r.u32("raster operation");
        sx = r.i32("source x");
        sy = r.i32("source y");
        r.skip(24, "source transform");
        r.u32("source background");
        usage = r.u32("colour usage");
        dib = ReadDibBlocks(r);
        // A BitBlt record has no source size: it copies without scaling, so the destination's size
        // stands in.
        sw = dw;
        sh = dh;
        if (type == kStretchBlt) {
            sw = r.i32("source width");
            sh = r.i32("source height");
        }
    } else {
        dx = r.i32("x");
        dy = r.i32("y");
        sx = r.i32("source x");
        sy = r.i32("source y");
        sw = r.i32("source width");
        sh = r.i32("source height");
        dib = ReadDibBlocks(r);
        usage = r.u32("colour usage");
        if (type == kStretchDiBits) {
            rop = r.u32("raster operation");
            dw = r.i32("width");
            dh = r.i32("height");
        } else {
            r.u32("start scan");
            r.u32("scan count");
            dw = sw;
            dh = sh;
        }
    }
    const QRectF dest(dx, dy, dw, dh);
    // Operations that need no source, such as filling with the brush, come without a bitmap; the
    // null image still carries the raster operation to the canvas.
    if (dib.cbInfo == 0) {
        m_c.blit(dest, QImage(), QRectF(), rop);
        return;
    }
    const QImage img = DecodeRecordDib(record, dib, m_c.dibPalette(usage), r, m_c.budget());
    // Source y counts from the bottom of a bottom-up DIB for the DIB
    // records; BitBlt sources are device bitmaps, counted from the top.
    QRectF src(sx, sy, sw, sh);
    // With 100 rows, sy = 10 and sh = 30, the source begins 100 - 10 - 30 = 60 rows from the top.
    if (type == kStretchDiBits || type == kSetDiBitsToDevice)
        src = QRectF(sx, img.height() - sy - sh, sw, sh);
    m_c.blit(dest, img, src, rop);
}

// Plays record after record. A record whose contents are malformed is
// passed over and playback goes on with the next, as its size still says
// where that begins; a size that cannot be trusted ends playback.
void PlayRecords(EmfPlayback& playback, std::span<const std::uint8_t> data, PlayResult& result,
                 TDrawBudget& budget)
{
    ByteReader r(data);
    bool emfPlus = false, draws = false, ended = false;
    while (!r.atEnd()) {
        const std::size_t start = r.position();
        if (result.records >= kMaxRecords) {
            result.end({result.records + 1, start, 0, "more records than a picture holds"});
            break;
        }
        // Checked by hand because the two reads below stand outside the try block, where a
        // ReadError would leave the function.
        if (r.remaining() < 8) {
            result.end({result.records + 1, start, 0, "the file ends inside a record's type and size"});
            break;
        }
        const std::uint32_t type = r.u32("record type");
        const std::uint32_t size = r.u32("record size");
        // Also outside the try block: running out of budget here ends the whole picture.
        budget.Record();
        ++result.records;
        // The remainder no longer includes the 8 bytes just read, hence size - 8, and testing for
        // less than 8 first keeps that subtraction from wrapping. With 20 bytes remaining, the
        // largest size accepted is 28.
        if (size < 8 || size % 4 != 0 || size - 8 > r.remaining()) {
            result.end({result.records, start, type,
                        "record size " + std::to_string(size) + " cannot be trusted (" +
                            std::to_string(r.remaining() + 8) + " bytes left)"});
            break;
        }
        // Takes the whole record from r in one step, so the next one is found however much of this
        // one play reads or where it fails.
        ByteReader params = r.sub(size - 8, "record parameters");
        const auto record = data.subspan(start, size);
        // Both flags are set before playing, so a drawing record that turns out malformed still
        // counts as one that draws.
        emfPlus = emfPlus || IsEmfPlusComment(type, record);
        draws = draws || Draws(type);
        try {
            if (!playback.play(type, params, record)) {
                // Reaching the end record is not enough: a picture with a skipped record is not
                // complete.
                result.complete = result.skippedCount == 0;
                ended = true;
                break;
            }
        } catch (const TBudgetError&) {
            // The slide's budget is spent: not this record's fault, and
            // going on would spend more.
            throw;
        } catch (const ReadError& e) {
            // A malformed record (a region cut short, a block outside its
            // record, a bitmap that cannot be decoded): passed over.
            result.skip({result.records, start, type, e.what()});
        } catch (const PictureError& e) {
            result.skip({result.records, start, type, e.what()});
        }
    }
    // The data ran out between two records. The breaks above have already recorded their own
    // reason, which this must not replace.
    if (!ended && !result.stopped)
        result.end({result.records + 1, r.position(), 0, "the file ends without an end record"});
    // True if EMF+ comments were met and no GDI record that draws, which tells the caller that the
    // picture's content was not played.
    result.emfPlusOnly = emfPlus && !draws;
}

} // namespace

// Prepares the mapping and the canvas and then plays the records. An empty destination or a header
// without a usable frame or bounds returns the untouched result, with no record played. The header
// must already have been parsed from the same data.
PlayResult PlayEmf(QPainter& painter, const QRectF& dest, std::span<const std::uint8_t> data,
                   const EmfHeader& h, TDrawBudget& budget)
{
    PlayResult result;
    if (dest.isEmpty())
        return result;
    // The frame, from 0.01 mm to reference-device pixels, is what fills dest;
    // without a usable device the bounds stand for it.
    QRectF frame;
    // Without a reference device 96 pixels an inch are assumed, about 3.78 a millimetre.
    double ppmmX = 96 / 25.4, ppmmY = 96 / 25.4;
    if (h.deviceMillimeters.width() > 0 && h.deviceMillimeters.height() > 0 &&
        h.devicePixels.width() > 0 && h.devicePixels.height() > 0) {
        // A device of 1920 pixels over 508 mm has about 3.78 pixels a millimetre, so a frame edge
        // at 10000, which is 100 mm, lies near pixel 378.
        ppmmX = double(h.devicePixels.width()) / h.deviceMillimeters.width();
        ppmmY = double(h.devicePixels.height()) / h.deviceMillimeters.height();
        frame = QRectF(QPointF(h.frame.left() * ppmmX / 100, h.frame.top() * ppmmY / 100),
                       QPointF(h.frame.right() * ppmmX / 100, h.frame.bottom() * ppmmY / 100));
    }
    // Written as a negated comparison so that NaN fails too. The bounds include their last pixel,
    // hence the added 1: 0 to 99 is 100 pixels wide.
    if (!(frame.width() > 0) || !(frame.height() > 0))
        frame = QRectF(QPointF(h.bounds.left(), h.bounds.top()),
                       QPointF(h.bounds.right() + 1.0, h.bounds.bottom() + 1.0));
    if (!(frame.width() > 0) || !(frame.height() > 0))
        return result;

    GdiCanvas::Device device;
    // The leftmost step applies first: move the frame's corner to the origin, scale, then move to
    // the destination. With a frame from 100 to 300 and a destination 100 wide at 10, x = 200
    // becomes 100, then 50, then 60.
    device.toDest = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                    QTransform::fromScale(dest.width() / frame.width(), dest.height() / frame.height()) *
                    QTransform::fromTranslate(dest.left(), dest.top());
    device.dest = dest;
    device.pixelsPerMmX = ppmmX;
    device.pixelsPerMmY = ppmmY;
    GdiCanvas canvas(painter, device, GdiDcState{}, budget);
    // A count of 0 or less becomes 1, which keeps a negative number from turning into a huge
    // unsigned one; index tests then refuse all objects.
    const std::size_t handles = std::max(1, h.handleCount);
    // The canvas and the playback must get the same limit, so that an index accepted here also
    // fits the canvas's table.
    canvas.setTableLimit(handles);
    EmfPlayback playback(canvas, handles);

    PlayRecords(playback, data, result, budget);
    return result;
}

} // namespace sld
