/*
 * Builds WMF and EMF files in memory, byte by byte, so that tests can play records of their own
 * choosing. A drawing call packs its parameters into a Bytes buffer and hands it to record(),
 * which pads it, puts size and type in front and appends it to the record stream. Along the way
 * the writers keep the totals the header needs, such as the object or handle count. finish() comes
 * last, as it writes the header from those totals, then the stream and an end record. Values are
 * narrowed to their field width without a range check.
 */
#include "MetafileWriter.h"

#include <cstring>

namespace mftest {

Bytes& Bytes::u8(std::uint8_t v)
{
    data.push_back(char(v));
    return *this;
}

Bytes& Bytes::u16(std::uint16_t v)
{
    // Low byte first, as both formats require: 0x1234 is stored as 34 12. u32 builds on this by
    // writing its low half first.
    return u8(std::uint8_t(v)).u8(std::uint8_t(v >> 8));
}

Bytes& Bytes::u32(std::uint32_t v)
{
    return u16(std::uint16_t(v)).u16(std::uint16_t(v >> 16));
}

Bytes& Bytes::f32(float v)
{
    std::uint32_t bits;
    // Copies the bit pattern rather than converting the value, so 1.0f becomes 0x3F800000. memcpy
    // avoids the undefined behaviour of reading a float through an integer pointer.
    std::memcpy(&bits, &v, 4);
    return u32(bits);
}

Bytes& Bytes::raw(const std::string& s)
{
    data += s;
    return *this;
}

// Counts from the start of this buffer: 5 bytes padded to 4 gain three zeros, and 8 gain none. The
// multiple must not be zero.
Bytes& Bytes::pad(std::size_t multiple)
{
    while (data.size() % multiple)
        data.push_back(0);
    return *this;
}

// Swaps red and blue, so 0xFF8000 turns into 0x0080FF, and drops the top byte.
std::uint32_t Cref(std::uint32_t rgb)
{
    // COLORREF is 0x00BBGGRR.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// A 24-bit bitmap has no colour table, so pixel rows may follow these 40 bytes directly.
std::string Dib24Header(int width, int height)
{
    Bytes b;
    b.u32(40)           // header size
        .i32(width)
        .i32(height)    // positive: bottom-up rows
        .u16(1)         // planes
        .u16(24)        // bits per pixel
        .u32(0)         // BI_RGB
        .u32(0)         // image size, may be 0 for BI_RGB
        .i32(3780)      // 96 dpi in pixels per metre
        .i32(3780)
        .u32(0)         // colours used
        .u32(0);        // colours important
    return b.data;
}

// Callers list rows from the top; they are written from the last to the first to match the
// positive height in the header. Pixels go out as blue, green, red.
std::string Dib24Bits(const std::vector<std::vector<std::uint32_t>>& rows)
{
    Bytes b;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        for (std::uint32_t rgb : *it)
            b.u8(std::uint8_t(rgb)).u8(std::uint8_t(rgb >> 8)).u8(std::uint8_t(rgb >> 16));
        // Padding the whole buffer pads just this row, because the earlier rows already end on a
        // multiple of 4. Three pixels take 9 bytes and are filled up to 12.
        b.pad(4);       // rows are padded to 32 bits
    }
    return b.data;
}

std::string Dib24(const std::vector<std::vector<std::uint32_t>>& rows)
{
    // The width comes from the first row, so the others must be equally long. An empty list throws
    // from at().
    return Dib24Header(int(rows.at(0).size()), int(rows.size())) + Dib24Bits(rows);
}

// ---- WMF ------------------------------------------------------------------

WmfWriter::WmfWriter(int left, int top, int right, int bottom, int unitsPerInch)
    : m_box{left, top, right, bottom}, m_inch(unitsPerInch)
{
}

void WmfWriter::record(std::uint16_t function, const Bytes& params)
{
    Bytes p = params;
    p.pad(2);
    // The size is in 16-bit words and includes the record's own head: two words of size and one of
    // function. Four parameters thus give 3 + 4 = 7.
    const std::uint32_t words = std::uint32_t(3 + p.data.size() / 2);
    m_records.u32(words).u16(function).raw(p.data);
    m_largest = std::max(m_largest, words);
    // The header's object count must cover every object the records make.
    switch (function) {
    // A create function missing from this list would leave its objects out of the header's count,
    // and a reader that sizes its table by the count could then run short.
    case 0x00F7: case 0x01F9: case 0x02FA: case 0x02FB: case 0x02FC: case 0x06FF: case 0x0142:
        ++m_objects;
        break;
    default:
        break;
    }
}

// Parameters must arrive in file order, which for many WMF calls is the reverse of the GDI
// argument order.
void WmfWriter::words(std::uint16_t function, std::initializer_list<int> params)
{
    Bytes p;
    for (int v : params)
        p.i16(std::int16_t(v));
    record(function, p);
}

void WmfWriter::setBkColor(std::uint32_t rgb)
{
    record(0x0201, Bytes().u32(Cref(rgb)));
}

void WmfWriter::setTextColor(std::uint32_t rgb)
{
    record(0x0209, Bytes().u32(Cref(rgb)));
}

void WmfWriter::pie(int l, int t, int r, int b, Point s, Point e)
{
    // The whole argument list is reversed, end point first, and within each point y precedes x.
    words(0x081A, {e.second, e.first, s.second, s.first, b, r, t, l});
}

// Point arrays are the exception to the reversed order: here x precedes y.
static Bytes WmfPoints(const std::vector<Point>& pts)
{
    Bytes p;
    for (auto [x, y] : pts)
        p.i16(std::int16_t(x)).i16(std::int16_t(y));
    return p;
}

void WmfWriter::polygon(const std::vector<Point>& pts)
{
    Bytes p;
    p.u16(std::uint16_t(pts.size())).raw(WmfPoints(pts).data);
    record(0x0324, p);
}

void WmfWriter::polyline(const std::vector<Point>& pts)
{
    Bytes p;
    p.u16(std::uint16_t(pts.size())).raw(WmfPoints(pts).data);
    record(0x0325, p);
}

void WmfWriter::polyPolygon(const std::vector<std::vector<Point>>& polys)
{
    Bytes p;
    p.u16(std::uint16_t(polys.size()));
    // The counts of the polygons come together before the first point, so a reader knows where
    // each polygon ends; hence two loops.
    for (const auto& poly : polys)
        p.u16(std::uint16_t(poly.size()));
    for (const auto& poly : polys)
        p.raw(WmfPoints(poly).data);
    record(0x0538, p);
}

void WmfWriter::createPen(int style, int width, std::uint32_t rgb)
{
    // LogPen: style, width as a POINTS (y unused), colour.
    record(0x02FA, Bytes().u16(std::uint16_t(style)).i16(std::int16_t(width)).i16(0).u32(Cref(rgb)));
}

void WmfWriter::createBrush(int style, std::uint32_t rgb, int hatch)
{
    record(0x02FC, Bytes().u16(std::uint16_t(style)).u32(Cref(rgb)).u16(std::uint16_t(hatch)));
}

// Fixed fields take 18 bytes, followed by the 8-bit face name and its NUL. "Arial" brings that to
// 24 bytes and the record to 15 words.
void WmfWriter::createFont(int height, int weight, bool italic, int charSet, const std::string& face,
                           int escapement)
{
    Bytes p;
    p.i16(std::int16_t(height))      // height, < 0: character height
        .i16(0)                      // width: the face's own
        .i16(std::int16_t(escapement))
        .i16(std::int16_t(escapement))  // orientation
        .i16(std::int16_t(weight))
        .u8(italic).u8(0).u8(0)      // italic, underline, strike-out
        .u8(std::uint8_t(charSet))
        .u8(0).u8(0).u8(0).u8(0)     // precisions, quality, pitch and family
        .raw(face).u8(0);            // face name, NUL-terminated
    record(0x02FB, p);
}

void WmfWriter::textOut(int x, int y, const std::string& text8)
{
    Bytes p;
    // The count is the text's real length, while the padding keeps y and x on a word boundary. "H"
    // is stored with count 1 and one filler byte.
    p.u16(std::uint16_t(text8.size())).raw(text8).pad(2).i16(std::int16_t(y)).i16(std::int16_t(x));
    record(0x0521, p);
}

void WmfWriter::extTextOut(int x, int y, int options, const int* rect, const std::string& text8,
                           const std::vector<int>& dx)
{
    Bytes p;
    p.i16(std::int16_t(y)).i16(std::int16_t(x)).u16(std::uint16_t(text8.size())).u16(std::uint16_t(options));
    // The rectangle is present only when given, and readers tell from the opaque and clipped bits
    // whether to expect it. Pass rect exactly when options has one of those bits, or the text is
    // read from the wrong place.
    if (rect)
        p.i16(std::int16_t(rect[0])).i16(std::int16_t(rect[1])).i16(std::int16_t(rect[2])).i16(std::int16_t(rect[3]));
    p.raw(text8).pad(2);
    for (int d : dx)
        p.i16(std::int16_t(d));
    record(0x0A32, p);
}

// The bitmap is packed, its header directly followed by its rows, and the source rectangle starts
// at its origin. Sizes and positions again go y before x.
void WmfWriter::stretchDib(int x, int y, int w, int h, const std::string& packedDib, int srcW, int srcH)
{
    Bytes p;
    p.u32(0x00CC0020)           // SRCCOPY
        .u16(0)                 // DIB_RGB_COLORS
        .i16(std::int16_t(srcH)).i16(std::int16_t(srcW))
        .i16(0).i16(0)          // source y, x
        .i16(std::int16_t(h)).i16(std::int16_t(w))
        .i16(std::int16_t(y)).i16(std::int16_t(x))
        .raw(packedDib);
    record(0x0F43, p);
}

std::string WmfWriter::finish()
{
    // Working on a copy keeps the end record out of the writer's own stream.
    Bytes body = m_records;
    body.u32(3).u16(0);         // META_EOF
    Bytes out;
    out.u32(0x9AC6CDD7)         // key
        .u16(0)                 // handle
        .i16(std::int16_t(m_box[0])).i16(std::int16_t(m_box[1]))
        .i16(std::int16_t(m_box[2])).i16(std::int16_t(m_box[3]))
        .u16(std::uint16_t(m_inch))
        .u32(0);                // reserved
    std::uint16_t sum = 0;
    // The checksum is the XOR of the ten words before it. Going through an unsigned byte stops a
    // negative char from spreading its sign into the high half.
    for (std::size_t i = 0; i < 20; i += 2)
        sum ^= std::uint16_t(std::uint8_t(out.data[i]) | (std::uint8_t(out.data[i + 1]) << 8));
    out.u16(sum);
    // The total covers the 9-word standard header and the records but not the 22-byte placeable
    // header in front. With no drawing records it is 9 + 3 = 12.
    const std::uint32_t totalWords = std::uint32_t(9 + body.data.size() / 2);
    out.u16(1)                  // memory metafile
        .u16(9)                 // header words
        .u16(0x0300)            // version
        .u32(totalWords)
        .u16(std::uint16_t(m_objects))
        .u32(m_largest)
        .u16(0)                 // members, unused
        .raw(body.data);
    return out.data;
}

// ---- EMF ------------------------------------------------------------------

EmfWriter::EmfWriter(int boundsRight, int boundsBottom, int frameRight, int frameBottom, int devW,
                     int devH, int devMmW, int devMmH)
    : m_bounds{boundsRight, boundsBottom}, m_frame{frameRight, frameBottom}, m_dev{devW, devH, devMmW, devMmH}
{
}

// Unlike WMF, the size is in bytes, includes the 8 bytes of type and size, and must be a multiple
// of 4.
void EmfWriter::record(std::uint32_t type, const Bytes& params)
{
    Bytes p = params;
    p.pad(4);
    m_records.u32(type).u32(std::uint32_t(8 + p.data.size())).raw(p.data);
    ++m_count;
}

// Takes the bytes exactly as given, so type, size and padding are the caller's business. It still
// counts as one record in the header.
void EmfWriter::rawRecord(const Bytes& whole)
{
    m_records.raw(whole.data);
    ++m_count;
}

void EmfWriter::ints(std::uint32_t type, std::initializer_list<int> params)
{
    Bytes p;
    for (int v : params)
        p.i32(v);
    record(type, p);
}

static Bytes EmfPoly(const std::vector<Point>& pts, bool small)
{
    Bytes p;
    p.i32(0).i32(0).i32(0).i32(0);   // bounds, not used for drawing
    p.u32(std::uint32_t(pts.size()));
    for (auto [x, y] : pts) {
        if (small)
            p.i16(std::int16_t(x)).i16(std::int16_t(y));
        else
            p.i32(x).i32(y);
    }
    return p;
}

void EmfWriter::polygon(const std::vector<Point>& pts) { record(3, EmfPoly(pts, false)); }
// Type 87 is a 16-bit record, so it needs the small point form; the other two here store 32-bit
// coordinates. A mismatch would make a reader misplace the points.
void EmfWriter::polyline16(const std::vector<Point>& pts) { record(87, EmfPoly(pts, true)); }
void EmfWriter::polyBezierTo(const std::vector<Point>& pts) { record(5, EmfPoly(pts, false)); }

void EmfWriter::polyPolygon(const std::vector<std::vector<Point>>& polys)
{
    Bytes p;
    p.i32(0).i32(0).i32(0).i32(0);
    std::size_t total = 0;
    for (const auto& poly : polys)
        total += poly.size();
    // Number of polygons, then points in total, then the count per polygon: two triangles give 2,
    // 6, 3, 3 before their six points.
    p.u32(std::uint32_t(polys.size())).u32(std::uint32_t(total));
    for (const auto& poly : polys)
        p.u32(std::uint32_t(poly.size()));
    for (const auto& poly : polys)
        for (auto [x, y] : poly)
            p.i32(x).i32(y);
    record(8, p);
}

// The six matrix values are written in the order given and the mode follows them.
// setWorldTransform has no mode, as it replaces the matrix outright.
void EmfWriter::modifyWorldTransform(const float m[6], int mode)
{
    Bytes p;
    for (int i = 0; i < 6; ++i)
        p.f32(m[i]);
    p.u32(std::uint32_t(mode));
    record(36, p);
}

void EmfWriter::setWorldTransform(const float m[6])
{
    Bytes p;
    for (int i = 0; i < 6; ++i)
        p.f32(m[i]);
    record(35, p);
}

void EmfWriter::createPen(int index, int style, int width, std::uint32_t rgb)
{
    ints(38, {index, style, width, 0, int(Cref(rgb))});
    // The caller picks the slot, so the table must reach the highest index used: slot 2 needs 3
    // entries, counting the reserved slot 0. Creating into the same slot again does not enlarge
    // it.
    m_handles = std::max(m_handles, index + 1);
}

void EmfWriter::createBrush(int index, int style, std::uint32_t rgb, int hatch)
{
    ints(39, {index, style, int(Cref(rgb)), hatch});
    m_handles = std::max(m_handles, index + 1);
}

void EmfWriter::createFont(int index, int height, int weight, bool italic, const std::u16string& face,
                           int escapement, int charSet)
{
    Bytes p;
    p.u32(std::uint32_t(index))
        .i32(height).i32(0).i32(escapement).i32(escapement).i32(weight)
        .u8(italic).u8(0).u8(0)         // italic, underline, strike-out
        .u8(std::uint8_t(charSet))
        .u8(0).u8(0).u8(0).u8(0);
    // The face name fills a fixed field of 32 UTF-16 units. Shorter names are followed by zeros;
    // longer ones are cut, and from 32 units on no terminator is left.
    for (int i = 0; i < 32; ++i)
        p.u16(i < int(face.size()) ? std::uint16_t(face[std::size_t(i)]) : 0);
    record(82, p);
    m_handles = std::max(m_handles, index + 1);
}

void EmfWriter::gradientFill(const std::vector<GradientVertex>& vertices,
                             const std::vector<std::vector<int>>& shapes, int mode)
{
    Bytes p;
    p.i32(0).i32(0).i32(-1).i32(-1)   // bounds
        .u32(std::uint32_t(vertices.size()))
        .u32(std::uint32_t(shapes.size()))
        .u32(std::uint32_t(mode));
    for (const GradientVertex& v : vertices) {
        // TRIVERTEX: 16-bit channels, the colour's byte in the high half.
        p.i32(v.x).i32(v.y)
            .u16(std::uint16_t(((v.rgb >> 16) & 0xFF) << 8))
            .u16(std::uint16_t(((v.rgb >> 8) & 0xFF) << 8))
            .u16(std::uint16_t((v.rgb & 0xFF) << 8))
            .u16(0);
    }
    // Shapes refer to vertices by position in the list above, two per rectangle or three per
    // triangle, which has to agree with the mode.
    for (const auto& shape : shapes)
        for (int index : shape)
            p.u32(std::uint32_t(index));
    record(118, p);
}

void EmfWriter::gdiComment(const std::string& data)
{
    Bytes p;
    // Stores the length before padding, so a reader can tell the data from the filler that
    // record() may add.
    p.u32(std::uint32_t(data.size())).raw(data);
    record(70, p);
}

void EmfWriter::extTextOutW(int x, int y, int options, const int* rect, const std::u16string& text,
                            const std::vector<int>& dx, int graphicsMode)
{
    // Fixed part: bounds 16, graphics mode 4, scales 8, then EMRTEXT of 40
    // bytes, so the string starts 76 bytes into the record.
    const std::uint32_t offString = 76;
    // Rounds the UTF-16 bytes up to a multiple of 4: three characters take 6 and reserve 8,
    // putting dx at 84. This must agree with the padding written after the text.
    const std::uint32_t stringBytes = std::uint32_t((text.size() * 2 + 3) / 4 * 4);
    const std::uint32_t offDx = dx.empty() ? 0 : offString + stringBytes;
    Bytes p;
    p.i32(0).i32(0).i32(-1).i32(-1)   // bounds
        .u32(std::uint32_t(graphicsMode))
        .f32(1).f32(1)
        .i32(x).i32(y)
        .u32(std::uint32_t(text.size()))
        .u32(offString)
        .u32(std::uint32_t(options));
    // The rectangle has a fixed place here, unlike in the WMF record. Leaving it out would shift
    // the string away from its offset, so an empty one is written instead.
    if (rect)
        p.i32(rect[0]).i32(rect[1]).i32(rect[2]).i32(rect[3]);
    else
        p.i32(0).i32(0).i32(-1).i32(-1);
    p.u32(offDx);
    for (char16_t c : text)
        p.u16(std::uint16_t(c));
    p.pad(4);
    for (int d : dx)
        p.i32(d);
    record(84, p);
}

void EmfWriter::stretchDiBits(int x, int y, int w, int h, const std::string& header,
                              const std::string& bits, int srcW, int srcH)
{
    // 8 bytes of type and size plus 72 bytes of fixed fields put the bitmap header at 80. With a
    // 40-byte header the pixels start at 120.
    const std::uint32_t offBmi = 80;
    const std::uint32_t offBits = offBmi + std::uint32_t(header.size());
    Bytes p;
    // Bounds include their last pixel, hence the - 1; the destination size further down is the
    // plain width and height.
    p.i32(x).i32(y).i32(x + w - 1).i32(y + h - 1)   // bounds
        .i32(x).i32(y)
        .i32(0).i32(0).i32(srcW).i32(srcH)
        .u32(offBmi).u32(std::uint32_t(header.size()))
        .u32(offBits).u32(std::uint32_t(bits.size()))
        .u32(0)              // DIB_RGB_COLORS
        .u32(0x00CC0020)     // SRCCOPY
        .i32(w).i32(h)
        .raw(header).raw(bits);
    record(81, p);
}

std::string EmfWriter::finish()
{
    Bytes eof;
    eof.u32(14).u32(20).u32(0).u32(16).u32(20);   // no palette; size repeated last
    // The header written below is 88 bytes long, and the total file size depends on it, so a field
    // added there must be counted here too.
    const std::uint32_t headerSize = 88;
    const std::uint32_t total = headerSize + std::uint32_t(m_records.data.size() + eof.data.size());
    Bytes out;
    out.u32(1).u32(headerSize)
        .i32(0).i32(0).i32(m_bounds[0]).i32(m_bounds[1])   // bounds, device pixels
        .i32(0).i32(0).i32(m_frame[0]).i32(m_frame[1])     // frame, 0.01 mm
        .u32(0x464D4520)                                   // " EMF"
        .u32(0x00010000)                                   // version
        .u32(total)
        .u32(std::uint32_t(m_count + 2))
        .u16(std::uint16_t(m_handles)).u16(0)
        .u32(0).u32(0)                                     // no description
        .u32(0)                                            // no palette
        .i32(m_dev[0]).i32(m_dev[1])
        .i32(m_dev[2]).i32(m_dev[3])
        .raw(m_records.data).raw(eof.data);
    return out.data;
}

} // namespace mftest
