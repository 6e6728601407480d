#include "platform/metafile/Dib.h"

#include "platform/io/ByteReader.h"

#include "platform/picture/PictureRows.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace sld {

namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4,
                        kBiPng = 5;
// Larger pictures are not believable in a slide's metafile and would only
// cost memory.
constexpr std::int64_t kMaxPixels = 1 << 26;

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

bool ReadHeader(std::span<const std::uint8_t> info, DibHeader& h, bool paletteIndexes = false)
{
    try {
        ByteReader r(info);
        h.headerSize = r.u32("DIB header size");
        if (h.headerSize == 12) {
            // BITMAPCOREHEADER: 16-bit sizes, RGBTRIPLE colour table.
            h.width = r.u16("DIB width");
            h.height = r.i16("DIB height");
            r.u16("DIB planes");
            h.bitCount = r.u16("DIB bit count");
            if (h.bitCount <= 8)
                h.tableBytes = 3u * (1u << h.bitCount);
        } else if (h.headerSize >= 40 && h.headerSize <= 124) {
            h.width = r.i32("DIB width");
            h.height = r.i32("DIB height");
            r.u16("DIB planes");
            h.bitCount = r.u16("DIB bit count");
            h.compression = r.u32("DIB compression");
            h.sizeImage = r.u32("DIB image size");
            r.u32("DIB x resolution");
            r.u32("DIB y resolution");
            h.colorsUsed = r.u32("DIB colours used");
            std::uint32_t entries = h.colorsUsed;
            if (h.bitCount <= 8) {
                const std::uint32_t most = 1u << h.bitCount;
                if (entries == 0 || entries > most)
                    entries = most;
            } else if (entries > 256) {
                return false;
            }
            // Palette indexes are 16 bits each; RGBQUADs 32.
            h.tableBytes = (paletteIndexes && h.bitCount <= 8 ? 2u : 4u) * entries;
            if (h.headerSize == 40 && h.compression == kBiBitfields)
                h.tableBytes += 12;
        } else {
            return false;
        }
    } catch (const ReadError&) {
        return false;
    }
    switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    case 0: if (h.compression == kBiJpeg || h.compression == kBiPng) break; return false;
    default: return false;
    }
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
        return false;
    const std::int64_t rows = h.height < 0 ? -std::int64_t(h.height) : h.height;
    return std::int64_t(h.width) * rows <= kMaxPixels;
}

// Charges the pixels of a w x h image about to be decoded, and makes sure
// their 32-bit form could be held beside what is held already.
void Charge(TDrawBudget& budget, std::int64_t w, std::int64_t h)
{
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
    if (!ReadHeader(info, h, palette != nullptr) || h.headerSize + h.tableBytes > info.size())
        return {};
    if (!palette)
        Charge(budget, h.width, h.height < 0 ? -std::int64_t(h.height) : h.height);
    if (palette && h.bitCount <= 8 && h.headerSize >= 40) {
        // Turn the index table into RGBQUADs from the palette and decode
        // that; an index past the palette's end is black.
        std::string rgb(reinterpret_cast<const char*>(info.data()), h.headerSize);
        ByteReader table(info.subspan(h.headerSize, h.tableBytes));
        while (!table.atEnd()) {
            const std::uint16_t index = table.u16("palette index");
            const std::uint32_t c = index < palette->size() ? (*palette)[index] : 0;
            rgb.push_back(char((c >> 16) & 0xFF));   // blue
            rgb.push_back(char((c >> 8) & 0xFF));    // green
            rgb.push_back(char(c & 0xFF));           // red
            rgb.push_back(0);
        }
        return DecodeDib(std::span(reinterpret_cast<const std::uint8_t*>(rgb.data()), rgb.size()), bits, budget);
    }
    if (h.compression == kBiJpeg || h.compression == kBiPng) {
        // The embedded image's own size is what gets decoded.
        QImageReader reader;
        QByteArray embedded = QByteArray::fromRawData(reinterpret_cast<const char*>(bits.data()),
                                                      qsizetype(std::min<std::size_t>(bits.size(), INT32_MAX)));
        QBuffer buffer(&embedded);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat(h.compression == kBiPng ? "PNG" : "JPG");
        const QSize size = reader.size();
        if (!size.isValid() || std::int64_t(size.width()) * size.height() > kMaxPixels)
            return {};
        Charge(budget, size.width(), size.height());
        QImage img;
        img.loadFromData(bits.data(), int(std::min<std::size_t>(bits.size(), INT32_MAX)),
                         h.compression == kBiPng ? "PNG" : "JPG");
        return img;
    }
    std::size_t bitsSize = bits.size();
    if (h.compression == kBiRgb || h.compression == kBiBitfields) {
        const std::int64_t rows = h.height < 0 ? -std::int64_t(h.height) : h.height;
        const std::int64_t stride = ((std::int64_t(h.width) * h.bitCount + 31) / 32) * 4;
        if (std::int64_t(bits.size()) < stride * rows)
            return {};
        bitsSize = std::size_t(stride * rows);
    } else if (h.compression != kBiRle8 && h.compression != kBiRle4) {
        return {};
    }
    // The image reader takes a BMP file: a 14-byte file header in front of
    // the info block and the bits.
    const std::size_t infoSize = h.headerSize + h.tableBytes;
    const std::size_t total = 14 + infoSize + bitsSize;
    if (total > std::size_t(INT32_MAX))
        return {};
    std::string file;
    file.reserve(total);
    file += "BM";
    putU32(file, std::uint32_t(total));
    putU32(file, 0);
    putU32(file, std::uint32_t(14 + infoSize));
    file.append(reinterpret_cast<const char*>(info.data()), infoSize);
    file.append(reinterpret_cast<const char*>(bits.data()), bitsSize);
    QImage img;
    img.loadFromData(reinterpret_cast<const uchar*>(file.data()), int(file.size()), "BMP");
    return img;
}

QImage DecodeDibWithAlpha(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                          TDrawBudget& budget)
{
    DibHeader h;
    if (!ReadHeader(info, h) || h.bitCount != 32 || h.compression != kBiRgb)
        return DecodeDib(info, bits, budget);
    const bool topDown = h.height < 0;
    const int rows = topDown ? -h.height : h.height;
    const std::size_t stride = std::size_t(h.width) * 4;
    if (bits.size() < stride * std::size_t(rows))
        return {};
    Charge(budget, h.width, rows);
    QImage img(h.width, rows, QImage::Format_ARGB32_Premultiplied);
    RequireImage(img, "a metafile's bitmap");
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* src = bits.data() + stride * std::size_t(topDown ? y : rows - 1 - y);
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < h.width; ++x, src += 4) {
            // Premultiplied colour may not exceed its alpha.
            const int a = src[3];
            dst[x] = qRgba(std::min<int>(src[2], a), std::min<int>(src[1], a), std::min<int>(src[0], a), a);
        }
    }
    return img;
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
        if (width <= 0 || height <= 0 || planes != 1 || std::int64_t(width) * height > kMaxPixels ||
            (bpp != 1 && bpp != 24 && bpp != 32) || std::int64_t(widthBytes) * 8 < std::int64_t(width) * bpp)
            return {};
        const auto bits = r.take(std::size_t(widthBytes) * std::size_t(height), "bitmap bits");
        Charge(budget, width, height);
        QImage img(width, height, QImage::Format_RGB32);
        RequireImage(img, "a metafile's bitmap");
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = bits.data() + std::size_t(y) * std::size_t(widthBytes);
            auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < width; ++x) {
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
    if (infoSize == 0 || infoSize > dib.size())
        return {};
    return DecodeDib(dib.first(infoSize), dib.subspan(infoSize), budget, palette);
}

} // namespace sld
