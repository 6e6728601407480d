/*
 * Turns the stored pixels of a device-independent bitmap into 32-bit ones. DecodeDibPixels either
 * takes the path that keeps alpha or builds a TDibRows and has it write each row into the image.
 * The TDibRows constructor does the work all rows share: it checks the data's size or expands
 * run-length data, and builds the palette and channel tables. Row then only reads, so rows may be
 * asked for in any order and in part. The size checks come before the image is allocated.
 */
#include "platform/picture/DibDecode.h"

#include "platform/picture/Graphic.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

namespace sld {

namespace {

constexpr QRgb Opaque = 0xFF000000u;

std::array<QRgb, 256> paletteOf(const DibFormat& f)
{
    // Indices past the entries there are black.
    std::array<QRgb, 256> palette;
    palette.fill(Opaque);
    // A palette of 20 colours leaves entries 20 to 255 black; one longer than 256 is cut to fit
    // the array.
    std::copy_n(f.palette.begin(), std::min<std::size_t>(f.palette.size(), palette.size()), palette.begin());
    return palette;
}

// Put together byte by byte, so neither alignment nor the host's byte order matters: bytes 34 12
// give 0x1234. Every bitCount but 16 is read as four bytes.
std::uint32_t pixelAt(const std::uint8_t* s, int x, int bitCount)
{
    if (bitCount == 16)
        return std::uint32_t(s[2 * x]) | (std::uint32_t(s[2 * x + 1]) << 8);
    const std::uint8_t* p = s + 4 * std::size_t(x);
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

void checkBits(const DibFormat& f, std::span<const std::uint8_t> bits)
{
    // Multiplied in 64 bits, so a great height cannot wrap the product to a small one that passes.
    const std::uint64_t need = f.Stride() * std::uint64_t(f.height);
    if (need > bits.size())
        throw PictureError("Invalid bitmap: pixel data of " + std::to_string(need) + " bytes, " +
                           std::to_string(bits.size()) + " there");
}

// Run-length data expanded into palette indices, 8 bits a pixel, rows
// bottom first as stored; pixels it leaves out stay index 0. Every write is
// checked against the picture; the data ends at its end-of-bitmap code, at
// its last byte or above the top row, whichever comes first.
std::vector<std::uint8_t> expandRunLength(const DibFormat& f, std::span<const std::uint8_t> bits)
{
    std::vector<std::uint8_t> out(std::size_t(f.width) * std::size_t(f.height), 0);
    const bool four = f.compression == BiRle4;
    const std::size_t n = bits.size();
    // x stops at the row's end: what lies past it is dropped.
    int x = 0, y = 0;  // y counts stored rows, bottom first
    // Does not check y: only the escape codes change it, and the loop condition tests it again
    // before the next put.
    auto put = [&](unsigned index) {
        if (x < f.width)
            out[std::size_t(y) * std::size_t(f.width) + std::size_t(x++)] = std::uint8_t(index);
    };
    std::size_t i = 0;
    // Codes come in pairs, so a lone last byte ends the data.
    while (i + 1 < n && y < f.height) {
        const unsigned count = bits[i], value = bits[i + 1];
        i += 2;
        if (count > 0) {
            // Four-bit data alternates the value's two halves, high one first: 05 12 gives 1 2 1 2
            // 1, where 8-bit data gives 0x12 five times.
            for (unsigned k = 0; k < count; ++k)
                put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0: x = 0; ++y; break;    // end of line
        case 1: return out;           // end of bitmap
        case 2:                       // delta
            if (i + 1 >= n)
                return out;
            // A delta only moves, so the pixels it skips keep index 0.
            x = std::min(x + bits[i], f.width);
            y += bits[i + 1];
            i += 2;
            break;
        default: {                    // absolute run, padded to a word
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            for (unsigned k = 0; k < value && i + (four ? k / 2 : k) < n; ++k) {
                const unsigned b = bits[i + (four ? k / 2 : k)];
                put(four ? ((k & 1) ? b & 0x0F : b >> 4) : b);
            }
            // Five 4-bit indices fill 3 bytes, and i moves on by 4. In data cut short i may pass
            // n, which ends the outer loop.
            i += (bytes + 1) & ~std::size_t(1);
            break;
        }
        }
    }
    return out;
}

// 16- and 32-bit pixels with their alpha, premultiplied as AlphaBlend takes
// them: a colour may not exceed its alpha.
QImage decodeWithAlpha(const DibFormat& f, std::span<const std::uint8_t> bits)
{
    checkBits(f, bits);
    // A stated mask wins; without one, BiRgb pixels take their top byte as alpha and bit-field
    // pixels come out opaque.
    const std::uint32_t alphaMask = f.masks[3] ? f.masks[3] : f.compression == BiRgb ? 0xFF000000u : 0;
    const TDibChannel red(f.masks[0]), green(f.masks[1]), blue(f.masks[2]), a(alphaMask);
    QImage img(f.width, f.height, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    const std::size_t stride = std::size_t(f.Stride());
    for (int y = 0; y < f.height; ++y) {
        const std::uint8_t* s = bits.data() + stride * std::size_t(f.topDown ? y : f.height - 1 - y);
        auto* d = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < f.width; ++x) {
            const std::uint32_t px = pixelAt(s, x, f.bitCount);
            const int al = a.Present() ? a(px) : 255;
            // Colours are capped, not multiplied: with alpha 128, red 200 becomes 128 and red 90
            // stays.
            d[x] = qRgba(std::min<int>(red(px), al), std::min<int>(green(px), al), std::min<int>(blue(px), al), al);
        }
    }
    return img;
}

} // namespace

// Mask 0x07E0 gives shift 5 and maximum 63. A zero mask gets shift 0, since shifting by its 32
// trailing zeros would be undefined. m_max is computed from m_shift, so m_shift must stay declared
// before it.
TDibChannel::TDibChannel(std::uint32_t mask)
    : m_mask(mask), m_shift(mask ? std::countr_zero(mask) : 0), m_max(mask >> m_shift)
{
    // Fields of up to 16 bits get a table, at most 65536 entries; for wider ones it stays empty.
    if (m_max <= 0xFFFF) {
        m_table.resize(std::size_t(m_max) + 1);
        for (std::uint32_t v = 0; v <= m_max; ++v)
            m_table[v] = scale(v);
    }
}

std::uint8_t TDibChannel::scale(std::uint32_t v) const
{
    if (m_max == 0)
        return 0;
    // Rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The product needs 64 bits because
    // a field can be 32 bits wide.
    return std::uint8_t((std::uint64_t(v) * 255 + m_max / 2) / m_max);
}

TDibRows::TDibRows(const DibFormat& f, std::span<const std::uint8_t> bits)
    : m_bits(bits), m_width(f.width), m_height(f.height), m_topDown(f.topDown), m_bitCount(f.bitCount),
      m_stride(std::size_t(f.Stride())),
      m_plain32(f.bitCount == 32 && f.masks[0] == 0xFF0000 && f.masks[1] == 0xFF00 && f.masks[2] == 0xFF),
      m_palette(paletteOf(f)),
      m_channels{TDibChannel(f.masks[0]), TDibChannel(f.masks[1]), TDibChannel(f.masks[2])}
{
    if (f.Embedded())
        throw PictureError("Invalid bitmap: an embedded picture read as rows");
    if (f.RunLength()) {
        // Read from then on as 8-bit rows, bottom first.
        m_expanded = std::make_shared<const std::vector<std::uint8_t>>(expandRunLength(f, bits));
        // m_bits points into the expansion, which copies of the reader share and so keep alive.
        m_bits = *m_expanded;
        m_bitCount = 8;
        m_stride = std::size_t(f.width);
        m_topDown = false;
    } else {
        // Row has no bounds checks of its own and relies on this one. Run-length data needs none,
        // as its expansion has exactly width x height bytes.
        checkBits(f, bits);
    }
    // The top bit is the leftmost pixel: byte 0x80 maps to palette entry 1 followed by seven of
    // entry 0.
    if (f.bitCount == 1) {
        m_bytePixels.resize(256);
        for (unsigned b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k)
                m_bytePixels[b][std::size_t(k)] = m_palette[(b >> (7 - k)) & 1];
    }
}

void TDibRows::bitFieldRow(const std::uint8_t* s, QRgb* d, int x0, int x1) const
{
    const auto& [red, green, blue] = m_channels;
    for (int x = x0; x < x1; ++x) {
        const std::uint32_t px = pixelAt(s, x, m_bitCount);
        d[x] = Opaque | (QRgb(red(px)) << 16) | (QRgb(green(px)) << 8) | blue(px);
    }
}

// The caller must keep y within the height and x0 to x1 within the width; d receives x1 - x0
// pixels.
void TDibRows::Row(int y, QRgb* d, int x0, int x1) const
{
    const int stored = m_topDown ? y : m_height - 1 - y;
    const std::uint8_t* s = m_bits.data() + std::size_t(stored) * m_stride;
    const auto& palette = m_palette;
    // Lets source and target share the column x: with x0 = 5, d[5] is the caller's first pixel.
    d -= x0;
    switch (m_bitCount) {
    case 24: {
        int x = x0;
        if constexpr (std::endian::native == std::endian::little) {
            // Four pixels from three little-endian words: stored blue,
            // green, red is already the 0xRRGGBB order of a pixel.
            for (; x + 4 <= x1; x += 4) {
                std::uint32_t w[3];
                // Copied because s + 3 * x need not be aligned for words. The 12 bytes are exactly
                // four pixels, so nothing past x1 is read.
                std::memcpy(w, s + 3 * std::size_t(x), sizeof w);
                d[x] = Opaque | (w[0] & 0xFFFFFF);
                d[x + 1] = Opaque | (w[0] >> 24) | ((w[1] & 0xFFFF) << 8);
                d[x + 2] = Opaque | (w[1] >> 16) | ((w[2] & 0xFF) << 16);
                d[x + 3] = Opaque | (w[2] >> 8);
            }
        }
        // Takes the last one to three pixels, or the whole span on a big-endian host.
        for (; x < x1; ++x) {
            const std::uint8_t* p = s + 3 * std::size_t(x);
            d[x] = Opaque | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
        }
        break;
    }
    case 32:
        if (!m_plain32) {
            bitFieldRow(s, d, x0, x1);
            break;
        }
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = s + 4 * std::size_t(x);
            d[x] = Opaque | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
        }
        break;
    case 16:
        bitFieldRow(s, d, x0, x1);
        break;
    case 8:
        for (int x = x0; x < x1; ++x)
            d[x] = palette[s[x]];
        break;
    case 4:
        // Even columns sit in the high half of their byte.
        for (int x = x0; x < x1; ++x)
            d[x] = palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
        break;
    case 1: {
        // Whole bytes at a time, eight pixels from a table.
        int x = x0;
        // Steps to a byte boundary first: for columns 3 to 19, 3 to 7 go singly, 8 to 15 from the
        // table and 16 to 19 singly.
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

QImage DecodeDibPixels(const DibFormat& f, std::span<const std::uint8_t> bits, DibAlpha alpha, uchar* into)
{
    // Only these layouts can carry alpha; the others are decoded opaque and change format at the
    // end.
    if (alpha == DibAlpha::Premultiplied && (f.bitCount == 32 || (f.bitCount == 16 && f.masks[3])))
        return decodeWithAlpha(f, bits);
    const TDibRows rows(f, bits);  // checks the bits before anything is allocated
    // An image made over into neither copies nor owns that memory, and its rows follow each other
    // without padding.
    QImage image = into ? QImage(into, f.width, f.height, f.width * 4, QImage::Format_RGB32)
                        : QImage(f.width, f.height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < f.height; ++y)
        rows.Row(y, reinterpret_cast<QRgb*>(image.scanLine(y)));
    if (alpha == DibAlpha::Premultiplied)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace sld
