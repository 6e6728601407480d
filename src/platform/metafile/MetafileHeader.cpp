#include "platform/metafile/MetafileHeader.h"

#include "platform/io/ByteReader.h"
#include "platform/picture/Graphic.h"

#include <algorithm>
#include <cstdlib>

namespace sld {

namespace {

constexpr int kScreenDpi = 96;
constexpr int kHimetricPerInch = 2540;

[[noreturn]] void Bad(const std::string& why)
{
    throw PictureError("Invalid metafile: " + why);
}

// MulDiv over 64-bit operands, as an EMF frame's extent can exceed 32 bits:
// a * b / c rounded half away from zero, 0 when c is 0 or the result does
// not fit 32 bits.
int MulDiv64(std::int64_t a, std::int64_t b, std::int64_t c)
{
    if (c == 0)
        return 0;
    std::int64_t p = a * b;
    const bool negative = (p < 0) != (c < 0);
    p = std::llabs(p);
    const std::int64_t d = std::llabs(c);
    std::int64_t q = (p + d / 2) / d;
    if (negative)
        q = -q;
    if (q > INT32_MAX || q < INT32_MIN)
        return 0;
    return int(q);
}

} // namespace

PlaceableWmfHeader ReadPlaceableWmfHeader(std::span<const std::uint8_t> data)
{
    PlaceableWmfHeader h;
    try {
        ByteReader r(data);
        if (r.u32("placeable key") != kPlaceableKey)
            Bad("no placeable key");
        // The checksum is the XOR of the ten 16-bit words before it.
        ByteReader words(data);
        std::uint16_t sum = 0;
        for (int i = 0; i < 10; ++i)
            sum ^= words.u16("placeable header");
        r.u16("handle");  // always 0 on disk
        const int left = r.i16("box left");
        const int top = r.i16("box top");
        const int right = r.i16("box right");
        const int bottom = r.i16("box bottom");
        h.unitsPerInch = r.u16("units per inch");
        r.u32("reserved");
        if (r.u16("checksum") != sum)
            Bad("placeable header checksum does not match");
        if (h.unitsPerInch == 0)
            Bad("zero units per inch");
        h.box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));

        // The standard metafile header follows: type 1 (memory) or 2 (disk),
        // a header size of 9 words, version 0x0100 or 0x0300.
        const std::uint16_t type = r.u16("metafile type");
        const std::uint16_t headerWords = r.u16("header size");
        const std::uint16_t version = r.u16("metafile version");
        r.u32("metafile size");
        h.objectCount = r.u16("object count");
        r.u32("largest record");
        r.u16("member count");
        if (type != 1 && type != 2)
            Bad("unknown metafile type");
        if (headerWords != 9)
            Bad("metafile header size is not 9 words");
        if (version != 0x0100 && version != 0x0300)
            Bad("unknown metafile version");
        h.recordsOffset = r.position();
    } catch (const ReadError& e) {
        Bad(e.what());
    }
    return h;
}

EmfHeader ReadEmfHeader(std::span<const std::uint8_t> data)
{
    EmfHeader h;
    try {
        ByteReader r(data);
        if (r.u32("record type") != 1)
            Bad("first record is not an EMF header");
        const std::uint32_t size = r.u32("header size");
        auto rect = [&r](const char* what) {
            const int l = r.i32(what), t = r.i32(what), rr = r.i32(what), b = r.i32(what);
            return QRect(QPoint(l, t), QPoint(rr, b));
        };
        h.bounds = rect("bounds");
        h.frame = rect("frame");
        if (r.u32("signature") != kEmfSignature)
            Bad("no EMF signature");
        r.u32("version");
        const std::uint32_t bytes = r.u32("file size");
        h.recordCount = r.u32("record count");
        h.handleCount = r.u16("handle count");
        r.u16("reserved");
        r.u32("description length");
        r.u32("description offset");
        r.u32("palette entries");
        const int dcx = r.i32("device width"), dcy = r.i32("device height");
        const int mcx = r.i32("device width mm"), mcy = r.i32("device height mm");
        h.devicePixels = QSize(dcx, dcy);
        h.deviceMillimeters = QSize(mcx, mcy);
        if (size < 88 || size % 4 != 0 || size > data.size())
            Bad("EMF header record size out of range");
        if (bytes < size)
            Bad("EMF file size smaller than its header");
    } catch (const ReadError& e) {
        Bad(e.what());
    }
    return h;
}

QSize NaturalSize(const PlaceableWmfHeader& h)
{
    // The box goes to 0.01 mm at the header's units per inch, and from there
    // to screen pixels, each step rounded as the toolkit's MulDiv does.
    const int mmW = MulDiv64(h.box.width(), kHimetricPerInch, h.unitsPerInch);
    const int mmH = MulDiv64(h.box.height(), kHimetricPerInch, h.unitsPerInch);
    return QSize(std::abs(MulDiv64(mmW, kScreenDpi, kHimetricPerInch)),
                 std::abs(MulDiv64(mmH, kScreenDpi, kHimetricPerInch)));
}

QSize NaturalSize(const EmfHeader& h)
{
    // The frame is in 0.01 mm and the picture is as large as it is, on a
    // 96-dpi screen on both axes: the reference device's pixels and
    // millimetres say how records were laid out, not how large the picture
    // is, and a device whose pixels are not square must not stretch one axis.
    // Without a frame the bounds (already in device pixels, inclusive) give
    // the size.
    const std::int64_t fw = std::int64_t(h.frame.right()) - h.frame.left();
    const std::int64_t fh = std::int64_t(h.frame.bottom()) - h.frame.top();
    if (fw != 0 && fh != 0) {
        return QSize(std::abs(MulDiv64(fw, kScreenDpi, kHimetricPerInch)),
                     std::abs(MulDiv64(fh, kScreenDpi, kHimetricPerInch)));
    }
    const std::int64_t bw = std::int64_t(h.bounds.right()) - h.bounds.left() + 1;
    const std::int64_t bh = std::int64_t(h.bounds.bottom()) - h.bounds.top() + 1;
    return QSize(int(std::clamp<std::int64_t>(std::llabs(bw), 0, 1 << 20)),
                 int(std::clamp<std::int64_t>(std::llabs(bh), 0, 1 << 20)));
}

} // namespace sld
