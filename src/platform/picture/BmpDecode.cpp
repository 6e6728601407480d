#include "platform/picture/BmpDecode.h"

#include <algorithm>
#include <array>

namespace sld {

namespace {

constexpr QRgb Opaque = 0xFF000000u;

// The palette between the info header and the pixels: 4-byte entries
// (3-byte for the core header), as many as the header says or the bit
// count allows, and never more than fit before the pixel data.
std::array<QRgb, 256> readPalette(std::span<const std::uint8_t> file, const BmpLayout& l)
{
    std::array<QRgb, 256> palette;
    palette.fill(Opaque);
    const std::size_t start = 14 + std::size_t(l.infoSize);
    const std::size_t entry = l.infoSize == 12 ? 3 : 4;
    std::size_t count = std::size_t(1) << l.bitCount;
    if (l.infoSize != 12 && l.coloursUsed != 0 && l.coloursUsed < count)
        count = l.coloursUsed;
    const std::size_t room = l.pixelOffset > start ? (l.pixelOffset - start) / entry : 0;
    count = std::min(count, room);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = file.data() + start + i * entry;
        palette[i] = Opaque | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
    }
    return palette;
}

} // namespace

bool IsPlainBmp(const BmpLayout& l)
{
    return l.compression == 0 &&
           (l.bitCount == 1 || l.bitCount == 4 || l.bitCount == 8 || l.bitCount == 24 || l.bitCount == 32);
}

QImage DecodePlainBmp(std::span<const std::uint8_t> file, const BmpLayout& l)
{
    QImage image(l.width, l.height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const std::array<QRgb, 256> palette =
        l.bitCount <= 8 ? readPalette(file, l) : std::array<QRgb, 256>{};
    const std::size_t stride = (std::size_t(l.width) * std::size_t(l.bitCount) + 31) / 32 * 4;
    const int w = l.width;
    for (int row = 0; row < l.height; ++row) {
        const std::uint8_t* s = file.data() + l.pixelOffset + std::size_t(row) * stride;
        QRgb* d = reinterpret_cast<QRgb*>(image.scanLine(l.topDown ? row : l.height - 1 - row));
        switch (l.bitCount) {
        case 24:
            for (int x = 0; x < w; ++x, s += 3)
                d[x] = Opaque | (QRgb(s[2]) << 16) | (QRgb(s[1]) << 8) | s[0];
            break;
        case 32:
            for (int x = 0; x < w; ++x, s += 4)
                d[x] = Opaque | (QRgb(s[2]) << 16) | (QRgb(s[1]) << 8) | s[0];
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                d[x] = palette[s[x]];
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                d[x] = palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
            break;
        case 1:
            for (int x = 0; x < w; ++x)
                d[x] = palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        }
    }
    return image;
}

} // namespace sld
