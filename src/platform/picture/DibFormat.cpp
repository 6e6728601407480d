#include "platform/picture/DibFormat.h"

#include "platform/io/ByteReader.h"
#include "platform/picture/Graphic.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace sld {

namespace {

[[noreturn]] void refuse(const std::string& why)
{
    throw PictureError("Invalid bitmap: " + why);
}

// The OS/2 core header: 16-bit sizes, no compression, 3-byte colours.
void readCoreHeader(ByteReader& r, DibFormat& f, std::int64_t& height)
{
    f.width = r.u16("width");
    height = r.i16("height");
    r.u16("planes");
    f.bitCount = r.u16("bit count");
}

// The info header and its longer kinds; the short OS/2 2.x header stops
// after the bit count and leaves the rest zero.
void readInfoHeader(ByteReader& r, DibFormat& f, std::int64_t& height)
{
    f.width = r.i32("width");
    height = r.i32("height");
    r.u16("planes");
    f.bitCount = r.u16("bit count");
    if (f.headerSize == 16)
        return;
    f.compression = r.u32("compression");
    r.u32("image size");
    r.i32("horizontal resolution");
    r.i32("vertical resolution");
    f.coloursUsed = r.u32("colours used");
    r.u32("colours important");
}

bool bitFields(const DibFormat& f)
{
    return f.compression == BiBitFields || f.compression == BiAlphaBitFields;
}

// Bit-field masks: inside the header from 52 bytes on (alpha from 56),
// else after a 40-byte header, three of them (four with alpha). Layouts
// without bit fields take the defaults; the masks a longer header holds
// for them are not used.
void readMasks(ByteReader& r, DibFormat& f)
{
    if (!bitFields(f)) {
        if (f.bitCount == 16)
            f.masks = {0x7C00, 0x03E0, 0x001F, 0};
        else if (f.bitCount == 32)
            f.masks = {0xFF0000, 0xFF00, 0xFF, 0};
        return;
    }
    const bool inHeader = f.headerSize >= 52;
    if (inHeader)
        r.seek(40, "bit-field masks");
    const int count = inHeader ? (f.headerSize >= 56 ? 4 : 3) : (f.compression == BiAlphaBitFields ? 4 : 3);
    for (int i = 0; i < count; ++i)
        f.masks[std::size_t(i)] = r.u32("bit-field mask");
    if (inHeader)
        r.seek(f.headerSize, "end of header");
    else
        f.tableEnd += 4u * unsigned(count);
}

// The colour table: as many entries as the header says or the bit count
// allows; only those inside the bytes are read.
void readTable(ByteReader& r, DibFormat& f)
{
    const bool core = f.headerSize == 12;
    const std::uint64_t entry = core ? 3 : 4;
    std::uint64_t count = 0;
    if (f.bitCount >= 1 && f.bitCount <= 8) {
        const std::uint64_t most = std::uint64_t(1) << f.bitCount;
        count = core || f.coloursUsed == 0 || f.coloursUsed > most ? most : f.coloursUsed;
    } else if (!core) {
        count = f.coloursUsed;  // kept for other devices, not used here
    }
    f.tableEntries = count;
    f.tableEnd += count * entry;
    if (f.bitCount > 8)
        return;
    const std::uint64_t there = std::min<std::uint64_t>(count, r.remaining() / entry);
    f.palette.reserve(std::size_t(there));
    for (std::uint64_t i = 0; i < there; ++i) {
        const std::uint8_t b = r.u8(), g = r.u8(), red = r.u8();
        if (!core)
            r.u8();
        f.palette.push_back(qRgb(red, g, b));
    }
}

void checkLayout(const DibFormat& f)
{
    switch (f.bitCount) {
    case 0:
        if (f.Embedded())
            return;
        break;
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: refuse("bit count " + std::to_string(f.bitCount));
    }
    const bool ok = f.compression == BiRgb || (f.compression == BiRle8 && f.bitCount == 8) ||
                    (f.compression == BiRle4 && f.bitCount == 4) ||
                    (bitFields(f) && (f.bitCount == 16 || f.bitCount == 32));
    if (!ok)
        refuse("compression " + std::to_string(f.compression) + " with " + std::to_string(f.bitCount) + " bits");
    if (f.topDown && f.RunLength())
        refuse("top-down run-length data");
}

} // namespace

DibFormat ParseDibHeader(std::span<const std::uint8_t> info)
{
    DibFormat f;
    try {
        ByteReader r(info);
        f.headerSize = r.u32("info header size");
        std::int64_t height = 0;
        if (f.headerSize == 12)
            readCoreHeader(r, f, height);
        else if (f.headerSize == 16 || (f.headerSize >= 40 && f.headerSize <= 124))
            readInfoHeader(r, f, height);
        else
            refuse("unknown info header size " + std::to_string(f.headerSize));
        r.require(f.headerSize - r.position(), "info header");
        f.tableEnd = f.headerSize;
        f.topDown = height < 0;
        if (f.width <= 0 || height == 0 || std::llabs(height) > INT32_MAX)
            refuse("dimensions " + std::to_string(f.width) + " x " + std::to_string(height));
        f.height = int(std::llabs(height));
        checkLayout(f);
        readMasks(r, f);
        r.seek(std::size_t(f.tableEnd), "colour table");
        readTable(r, f);
    } catch (const ReadError& e) {
        refuse(e.what());
    }
    return f;
}

} // namespace sld
