#include "platform/picture/BmpDecode.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

TBmpRows::TBmpRows(std::span<const std::uint8_t> file, const BmpLayout& layout)
    : m_file(file), m_layout(layout),
      m_stride((std::size_t(layout.width) * std::size_t(layout.bitCount) + 31) / 32 * 4),
      m_palette(layout.bitCount <= 8 ? readPalette(file, layout) : std::array<QRgb, 256>{})
{
    if (layout.bitCount == 1) {
        m_bytePixels.resize(256);
        for (unsigned b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k)
                m_bytePixels[b][std::size_t(k)] = m_palette[(b >> (7 - k)) & 1];
    }
}

void TBmpRows::Row(int y, QRgb* d, int x0, int x1) const
{
    const int stored = m_layout.topDown ? y : m_layout.height - 1 - y;
    const std::uint8_t* s = m_file.data() + m_layout.pixelOffset + std::size_t(stored) * m_stride;
    const auto& palette = m_palette;
    d -= x0;
    switch (m_layout.bitCount) {
    case 24: {
        int x = x0;
        if constexpr (std::endian::native == std::endian::little) {
            // Four pixels from three little-endian words: stored blue,
            // green, red is already the 0xRRGGBB order of a pixel.
            for (; x + 4 <= x1; x += 4) {
                std::uint32_t w[3];
                std::memcpy(w, s + 3 * std::size_t(x), sizeof w);
                d[x] = Opaque | (w[0] & 0xFFFFFF);
                d[x + 1] = Opaque | (w[0] >> 24) | ((w[1] & 0xFFFF) << 8);
                d[x + 2] = Opaque | (w[1] >> 16) | ((w[2] & 0xFF) << 16);
                d[x + 3] = Opaque | (w[2] >> 8);
            }
        }
        for (; x < x1; ++x) {
            const std::uint8_t* p = s + 3 * std::size_t(x);
            d[x] = Opaque | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
        }
        break;
    }
    case 32:
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = s + 4 * std::size_t(x);
            d[x] = Opaque | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
        }
        break;
    case 8:
        for (int x = x0; x < x1; ++x)
            d[x] = palette[s[x]];
        break;
    case 4:
        for (int x = x0; x < x1; ++x)
            d[x] = palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
        break;
    case 1: {
        // Whole bytes at a time, eight pixels from a table.
        int x = x0;
        for (; x < x1 && (x & 7); ++x)
            d[x] = palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
        for (; x + 8 <= x1; x += 8)
            std::memcpy(d + x, m_bytePixels[s[x >> 3]].data(), 8 * sizeof(QRgb));
        for (; x < x1; ++x)
            d[x] = palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    }
    }
}

QImage DecodePlainBmp(std::span<const std::uint8_t> file, const BmpLayout& l, uchar* into)
{
    QImage image = into ? QImage(into, l.width, l.height, l.width * 4, QImage::Format_RGB32)
                        : QImage(l.width, l.height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const TBmpRows rows(file, l);
    for (int y = 0; y < l.height; ++y)
        rows.Row(y, reinterpret_cast<QRgb*>(image.scanLine(y)));
    return image;
}

} // namespace sld
