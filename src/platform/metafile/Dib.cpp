/*
 * Turns the bitmaps that metafile records carry into QImages. The functions that take a BITMAPINFO
 * get sizes, bit depth and table length from the picture decoder's own header parser, so the place
 * where the bits begin and the way they are decoded cannot drift apart. A table of palette indexes
 * is rewritten as an RGB table and sent through DecodeDib a second time. Embedded JPEG and PNG
 * data goes to Qt's image readers, and the older 16-bit bitmap format is unpacked by hand. A
 * header that cannot be read gives a null image.
 */
#include "platform/metafile/Dib.h"

#include "platform/io/ByteReader.h"
#include "platform/log/Log.h"
#include "platform/picture/DibDecode.h"
#include "platform/picture/Graphic.h"

#include "platform/picture/PictureRows.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>

namespace sld {

namespace {

// Compression codes of a BITMAPINFOHEADER. Here JPEG and PNG get a route of their own; other
// values go on to the DIB decoder.
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4,
                        kBiPng = 5;
// Larger pictures are not believable in a slide's metafile and would only
// cost memory.
constexpr std::int64_t kMaxPixels = 1 << 26;

// The height is signed, negative when the rows are stored top first, so code that needs a row
// count must take its magnitude.
struct DibHeader {
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    std::size_t tableBytes = 0;   // colour table (and masks) after the header
};

// False when the parser refuses the header or the picture has more than kMaxPixels pixels; in the
// second case h is already filled.
bool ReadHeader(std::span<const std::uint8_t> info, DibHeader& h, bool paletteIndexes = false)
{
    // The DIB decoder's own reading, so that the colour table's size (where
    // a packed DIB's bits begin) is the one it decodes with.
    DibFormat f;
    try {
        f = ParseDibHeader(info);
    } catch (const PictureError& e) {
        qCDebug(lcSldplay) << "metafile DIB left out:" << e.what();
        return false;
    }
    h.headerSize = f.headerSize;
    h.width = f.width;
    h.height = f.topDown ? -f.height : f.height;
    h.bitCount = std::uint16_t(f.bitCount);
    h.compression = f.compression;
    h.colorsUsed = f.coloursUsed;
    // Palette indexes are 16 bits each; RGBQUADs 32.
    const bool indexes = paletteIndexes && f.bitCount <= 8 && f.headerSize >= 40;
    // The parsed table end counts four bytes an entry, so two are taken off for each 16-bit index:
    // 256 entries shrink from 1024 bytes to 512.
    h.tableBytes = std::size_t(f.tableEnd - f.headerSize - (indexes ? 2 * f.tableEntries : 0));
    const std::int64_t rows = h.height < 0 ? -std::int64_t(h.height) : h.height;
    return std::int64_t(h.width) * rows <= kMaxPixels;
}

// Charges the pixels of a w x h image about to be decoded, and makes sure
// their 32-bit form could be held beside what is held already.
void Charge(TDrawBudget& budget, std::int64_t w, std::int64_t h)
{
    // Callers have already held the size against kMaxPixels. A 1000 x 1000 image charges 1,000,000
    // pixels and must find room for 4,000,000 bytes.
    const std::uint64_t pixels = std::uint64_t(w) * std::uint64_t(h);
    budget.Decode(pixels);
    const TDrawBudget::THeld room = budget.Hold(pixels * 4);
}

} // namespace

std::size_t DibInfoSize(std::span<const std::uint8_t> info, bool paletteIndexes)
{
    DibHeader h;
    if (!ReadHeader(info, h, paletteIndexes))
        return 0;
    return h.headerSize + h.tableBytes;
}

QImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                 TDrawBudget& budget, const DibPalette* palette)
{
    DibHeader h;
    if (!ReadHeader(info, h, palette != nullptr))
        return {};
    if (!palette)
        Charge(budget, h.width, h.height < 0 ? -std::int64_t(h.height) : h.height);
    // The same test decided the table size in ReadHeader; if the two differed, the loop would read
    // pixel bits as indexes or miss part of the table.
    if (palette && h.bitCount <= 8 && h.headerSize >= 40) {
        // Turn the index table into RGBQUADs from the palette and decode
        // that; an index past the palette's end is black.
        std::string rgb(reinterpret_cast<const char*>(info.data()), h.headerSize);
        // A table cut short by the record keeps the indexes that are there.
        ByteReader table(info.subspan(h.headerSize, std::min(h.tableBytes, info.size() - h.headerSize)));
        // A COLORREF keeps red in its low byte while an RGBQUAD starts with blue, so the bytes are
        // turned round: 0x00332211 is stored as 33 22 11 00.
        while (!table.atEnd()) {
            const std::uint16_t index = table.u16("palette index");
            const std::uint32_t c = index < palette->size() ? (*palette)[index] : 0;
            rgb.push_back(char((c >> 16) & 0xFF));   // blue
            rgb.push_back(char((c >> 8) & 0xFF));    // green
            rgb.push_back(char(c & 0xFF));           // red
            rgb.push_back(0);
        }
        // This call passes no palette, so it does the charging for the converted picture and
        // cannot come back to this branch.
        return DecodeDib(std::span(reinterpret_cast<const std::uint8_t*>(rgb.data()), rgb.size()), bits, budget);
    }
    if (h.compression == kBiJpeg || h.compression == kBiPng) {
        // The embedded image's own size is what gets decoded.
        QImageReader reader;
        // The array wraps the bits without copying them, so it must not outlive the span.
        QByteArray embedded = QByteArray::fromRawData(reinterpret_cast<const char*>(bits.data()),
                                                      qsizetype(std::min<std::size_t>(bits.size(), INT32_MAX)));
        QBuffer buffer(&embedded);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat(h.compression == kBiPng ? "PNG" : "JPG");
        // The reader takes the size from the image's header, which lets an oversized picture be
        // refused before any of its pixels exist.
        const QSize size = reader.size();
        if (!size.isValid() || std::int64_t(size.width()) * size.height() > kMaxPixels)
            return {};
        Charge(budget, size.width(), size.height());
        QImage img;
        img.loadFromData(bits.data(), int(std::min<std::size_t>(bits.size(), INT32_MAX)),
                         h.compression == kBiPng ? "PNG" : "JPG");
        return img;
    }
    QImage img;
    try {
        img = DecodeDibPixels(ParseDibHeader(info), bits);
    } catch (const PictureError& e) {
        qCDebug(lcSldplay) << "metafile DIB left out:" << e.what();
    }
    return img;
}

// A depth other than 32 bits goes to DecodeDib, which does its own charging; that is why the
// charge here comes after the test.
QImage DecodeDibWithAlpha(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                          TDrawBudget& budget)
{
    DibHeader h;
    if (!ReadHeader(info, h) || h.bitCount != 32)
        return DecodeDib(info, bits, budget);
    Charge(budget, h.width, h.height < 0 ? -std::int64_t(h.height) : h.height);
    try {
        return DecodeDibPixels(ParseDibHeader(info), bits, DibAlpha::Premultiplied);
    } catch (const PictureError& e) {
        qCDebug(lcSldplay) << "metafile DIB left out:" << e.what();
        return {};
    }
}

QImage DecodeBitmap16(std::span<const std::uint8_t> data, QRgb zero, QRgb one, TDrawBudget& budget)
{
    try {
        ByteReader r(data);
        r.i16("bitmap type");
        const int width = r.i16("bitmap width");
        const int height = r.i16("bitmap height");
        const int widthBytes = r.i16("bitmap row bytes");
        const int planes = r.u8("bitmap planes");
        const int bpp = r.u8("bitmap bits per pixel");
        // A row must be long enough for its pixels: 10 pixels at 24 bits need 30 bytes. This also
        // rules out a zero or negative row size before it is made unsigned below.
        if (width <= 0 || height <= 0 || planes != 1 || std::int64_t(width) * height > kMaxPixels ||
            (bpp != 1 && bpp != 24 && bpp != 32) || std::int64_t(widthBytes) * 8 < std::int64_t(width) * bpp)
            return {};
        // Data shorter than its rows ends here with a ReadError, before anything is charged.
        const auto bits = r.take(std::size_t(widthBytes) * std::size_t(height), "bitmap bits");
        Charge(budget, width, height);
        QImage img(width, height, QImage::Format_RGB32);
        RequireImage(img, "a metafile's bitmap");
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = bits.data() + std::size_t(y) * std::size_t(widthBytes);
            auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // One-bit pixels run from the high bit down: x = 10 is in byte 1, shifted by 5.
                // The deeper formats store blue first.
                if (bpp == 1)
                    dst[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? one : zero;
                else if (bpp == 24)
                    dst[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                else
                    dst[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
            }
        }
        return img;
    } catch (const ReadError&) {
        return {};
    }
}

QImage DecodePackedDib(std::span<const std::uint8_t> dib, TDrawBudget& budget, const DibPalette* palette)
{
    const std::size_t infoSize = DibInfoSize(dib, palette != nullptr);
    // A declared colour table can reach past the data, and cutting a span beyond its end is
    // undefined.
    if (infoSize == 0 || infoSize > dib.size())
        return {};
    return DecodeDib(dib.first(infoSize), dib.subspan(infoSize), budget, palette);
}

} // namespace sld
