#include "platform/metafile/Dib.h"

#include "platform/io/ByteReader.h"
#include "platform/log/Log.h"
#include "platform/picture/DibDecode.h"
#include "platform/picture/Graphic.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace sld {

namespace {

// Larger pictures are not believable in a slide's metafile and would only
// cost memory.
constexpr std::int64_t kMaxPixels = 1 << 26;

// The header of a DIB a record holds, or nothing (traced) when it is not
// one that can be decoded or claims more pixels than a metafile may.
std::optional<DibFormat> ReadFormat(std::span<const std::uint8_t> info)
{
    try {
        DibFormat f = ParseDibHeader(info);
        if (std::int64_t(f.width) * f.height > kMaxPixels) {
            qCDebug(lcSldplay) << "metafile DIB of" << f.width << "x" << f.height << "pixels left out";
            return std::nullopt;
        }
        return f;
    } catch (const PictureError& e) {
        qCDebug(lcSldplay) << "metafile DIB left out:" << e.what();
        return std::nullopt;
    }
}

// DIB_PAL_COLORS: the colour table holds 16-bit indexes into the selected
// palette; an index past its end is black.
void ApplyPaletteIndexes(DibFormat& f, std::span<const std::uint8_t> info, const DibPalette& palette)
{
    f.palette.clear();
    ByteReader table(info.subspan(std::min<std::size_t>(f.headerSize, info.size())));
    const std::uint64_t entries = std::min<std::uint64_t>(f.tableEntries, 256);
    for (std::uint64_t i = 0; i < entries && table.remaining() >= 2; ++i) {
        const std::uint16_t index = table.u16("palette index");
        const std::uint32_t c = index < palette.size() ? palette[index] : 0;   // COLORREF: 0x00BBGGRR
        f.palette.push_back(qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    }
}

QImage Decode(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits, const DibPalette* palette,
              DibAlpha alpha)
{
    std::optional<DibFormat> f = ReadFormat(info);
    if (!f)
        return {};
    if (palette && f->bitCount <= 8 && f->headerSize >= 40)
        ApplyPaletteIndexes(*f, info, *palette);
    try {
        return DecodeDibPixels(*f, bits, alpha);
    } catch (const PictureError& e) {
        qCDebug(lcSldplay) << "metafile DIB left out:" << e.what();
        return {};
    }
}

} // namespace

std::size_t DibInfoSize(std::span<const std::uint8_t> info, bool paletteIndexes)
{
    const std::optional<DibFormat> f = ReadFormat(info);
    if (!f)
        return 0;
    std::uint64_t size = f->tableEnd;
    // Palette indexes are 16 bits each; RGBQUADs 32.
    if (paletteIndexes && f->bitCount <= 8 && f->headerSize >= 40)
        size -= 2 * f->tableEntries;
    return std::size_t(std::min<std::uint64_t>(size, SIZE_MAX));
}

QImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                 const DibPalette* palette)
{
    return Decode(info, bits, palette, DibAlpha::Opaque);
}

QImage DecodeDibWithAlpha(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits)
{
    return Decode(info, bits, nullptr, DibAlpha::Premultiplied);
}
QImage DecodeBitmap16(std::span<const std::uint8_t> data, QRgb zero, QRgb one)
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
        QImage img(width, height, QImage::Format_RGB32);
        if (img.isNull())
            return {};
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

QImage DecodePackedDib(std::span<const std::uint8_t> dib, const DibPalette* palette)
{
    const std::size_t infoSize = DibInfoSize(dib, palette != nullptr);
    if (infoSize == 0 || infoSize > dib.size())
        return {};
    return DecodeDib(dib.first(infoSize), dib.subspan(infoSize), palette);
}

} // namespace sld
