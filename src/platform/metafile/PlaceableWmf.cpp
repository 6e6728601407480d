#include "platform/metafile/PlaceableWmf.h"

#include "platform/io/ByteReader.h"
#include "platform/metafile/MetafileHeader.h"
#include "platform/picture/Graphic.h"

#include <QRect>
#include <algorithm>
#include <optional>

namespace sld {

namespace {

// Logical units per inch of the box. The metric modes have their own unit.
// Otherwise a bare metafile says nothing of its size: one that sets a
// window is taken in twips, the unit of the programs that write such files
// (equation editors, word processors); one that only draws, in MM_TEXT, in
// screen pixels, as MM_TEXT's unit is the device's pixel. (FIXME: a window
// and viewport pair would say more when both are set.)
int UnitsPerInch(int mapMode, bool window)
{
    switch (mapMode) {
    case 2: return 254;     // MM_LOMETRIC
    case 3: return 2540;    // MM_HIMETRIC
    case 4: return 100;     // MM_LOENGLISH
    case 5: return 1000;    // MM_HIENGLISH
    case 6: return 1440;    // MM_TWIPS
    default: return window ? 1440 : 96;
    }
}

// What the records say about the picture's box.
struct Extent {
    int mapMode = 1;
    std::optional<QPoint> windowOrg;
    std::optional<QSize> windowExt;
    QRect drawn;

    void add(int x, int y) { drawn |= QRect(x, y, 1, 1); }
};

void AddPoints(ByteReader& r, std::size_t count, Extent& e)
{
    r.require(count * 4, "points");
    for (std::size_t i = 0; i < count; ++i) {
        const int x = r.i16("x");
        e.add(x, r.i16("y"));
    }
}

// One record's part in the box: the mapping it sets and the points it draws
// at. Coordinates come y before x, rectangles bottom, right, top, left.
void Scan(std::uint16_t fn, ByteReader& r, Extent& e)
{
    auto yx = [&] { const int y = r.i16("y"); e.add(r.i16("x"), y); };
    auto brtl = [&] {
        const int b = r.i16("bottom"), rr = r.i16("right"), t = r.i16("top"), l = r.i16("left");
        e.add(l, t);
        e.add(rr - 1, b - 1);
    };
    switch (fn) {
    case 0x0103: e.mapMode = r.u16("mapping mode"); break;
    case 0x020B: { const int y = r.i16("y"); e.windowOrg = QPoint(r.i16("x"), y); break; }
    case 0x020C: { const int h = r.i16("height"); e.windowExt = QSize(r.i16("width"), h); break; }
    case 0x0213: case 0x0214: yx(); break;                         // LineTo, MoveTo
    case 0x041B: case 0x0418: brtl(); break;                       // Rectangle, Ellipse
    case 0x061C: r.skip(4, "corner"); brtl(); break;               // RoundRect
    case 0x0817: case 0x081A: case 0x0830: r.skip(8, "arc ends"); brtl(); break;
    case 0x0324: case 0x0325: AddPoints(r, r.u16("point count"), e); break;
    case 0x0538: {                                                 // PolyPolygon
        const std::size_t polys = r.u16("polygon count");
        r.require(polys * 2, "polygon point counts");
        std::size_t total = 0;
        for (std::size_t i = 0; i < polys; ++i)
            total += r.u16("point count");
        AddPoints(r, total, e);
        break;
    }
    case 0x0521: r.skip((std::size_t(r.u16("string length")) + 1) / 2 * 2, "string"); yx(); break;
    case 0x0A32: yx(); break;                                      // ExtTextOut
    default: break;
    }
}

Extent ScanRecords(std::span<const std::uint8_t> data)
{
    Extent e;
    ByteReader r(data);
    r.skip(18, "metafile header");
    while (r.remaining() >= 6) {
        const std::size_t words = r.u32("record size");
        const std::uint16_t fn = r.u16("record function");
        if (fn == 0 || words < 3 || words > (r.remaining() + 6) / 2)
            break;   // the end record, or a size the player stops at too
        ByteReader params = r.sub(words * 2 - 6, "record parameters");
        try {
            Scan(fn, params, e);
        } catch (const ReadError&) {
            // A malformed record adds nothing; the player passes over it.
        }
    }
    return e;
}

void PutU16(std::string& out, std::uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

} // namespace

bool IsBareWmf(std::span<const std::uint8_t> data)
{
    if (data.size() < 18)
        return false;
    ByteReader r(data);
    const std::uint16_t type = r.u16("metafile type");
    const std::uint16_t headerWords = r.u16("header size");
    const std::uint16_t version = r.u16("metafile version");
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

std::string WithPlaceableHeader(std::span<const std::uint8_t> data)
{
    if (!IsBareWmf(data))
        throw PictureError("Invalid metafile: not a Windows metafile header");
    const Extent e = ScanRecords(data);
    QRect box;
    const bool window = e.windowExt && e.windowExt->width() != 0 && e.windowExt->height() != 0;
    if (window) {
        const QPoint org = e.windowOrg.value_or(QPoint(0, 0));
        box = QRect(org, *e.windowExt).normalized();
    } else {
        box = e.drawn;
    }
    if (box.isEmpty())
        throw PictureError("Invalid metafile: it sets no window and draws nothing, so it has no size");
    const auto fits = [](int v) { return v >= INT16_MIN && v <= INT16_MAX; };
    // The header keeps the box's right and bottom exclusive.
    const int l = box.left(), t = box.top(), rr = box.left() + box.width(), b = box.top() + box.height();
    if (!fits(l) || !fits(t) || !fits(rr) || !fits(b))
        throw PictureError("Invalid metafile: its box does not fit a placeable header");

    std::string h;
    PutU16(h, std::uint16_t(kPlaceableKey & 0xFFFF));
    PutU16(h, std::uint16_t(kPlaceableKey >> 16));
    PutU16(h, 0);   // handle, 0 on disk
    for (int v : {l, t, rr, b})
        PutU16(h, std::uint16_t(std::int16_t(v)));
    PutU16(h, std::uint16_t(UnitsPerInch(e.mapMode, window)));
    PutU16(h, 0);   // reserved, two words
    PutU16(h, 0);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        sum ^= std::uint16_t((unsigned char)h[i] | ((unsigned char)h[i + 1] << 8));
    PutU16(h, sum);
    h.append(reinterpret_cast<const char*>(data.data()), data.size());
    return h;
}

} // namespace sld
