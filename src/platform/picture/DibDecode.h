#pragma once
// The one decoder of device-independent bitmaps, for bitmap files, for the
// DIBs metafiles blit and brush with and for rich-text pictures. Every
// layout a DibFormat admits is decoded here: 1, 4 and 8 bits through the
// palette, 16 and 32 bits through their bit-field masks (channels of any
// width scaled to 8 bits, v * 255 / max rounded, so a full channel is 255),
// 24 bits as stored, RLE8 and RLE4. (An embedded JPEG or PNG is a picture
// of another format; whoever admits one decodes it as that.)

#include "platform/picture/DibFormat.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace sld {

// One channel of a bit-field pixel.
class TDibChannel {
public:
    explicit TDibChannel(std::uint32_t mask = 0);
    // The channel's value in a pixel, scaled to 0..255.
    std::uint8_t operator()(std::uint32_t pixel) const
    {
        const std::uint32_t v = (pixel & m_mask) >> m_shift;
        return m_table.empty() ? scale(v) : m_table[v];
    }
    bool Present() const { return m_mask != 0; }

private:
    std::uint8_t scale(std::uint32_t v) const;

    std::uint32_t m_mask;
    int m_shift = 0;
    std::uint32_t m_max = 0;
    // Every value's scaled one, for channels of up to 16 bits.
    std::vector<std::uint8_t> m_table;
};

// Decodes the rows of a DIB one at a time, top row first whatever order
// they are stored in, as opaque 32-bit pixels. Run-length data is expanded
// to 8-bit indices once, when the reader is made (copies share them).
class TDibRows {
public:
    // bits start at the first stored row; uncompressed, they must hold
    // Stride() x height bytes (throws PictureError otherwise, and for an
    // embedded JPEG or PNG). They must outlive the reader.
    TDibRows(const DibFormat& format, std::span<const std::uint8_t> bits);
    // Writes pixels [x0, x1) of row y to out[0..].
    void Row(int y, QRgb* out, int x0, int x1) const;
    void Row(int y, QRgb* out) const { Row(y, out, 0, m_width); }

private:
    void bitFieldRow(const std::uint8_t* s, QRgb* d, int x0, int x1) const;

    std::shared_ptr<const std::vector<std::uint8_t>> m_expanded;  // run-length data as indices
    std::span<const std::uint8_t> m_bits;
    int m_width;
    int m_height;
    bool m_topDown;
    int m_bitCount;
    std::size_t m_stride;
    // 32 bits laid out as 8-8-8 go byte by byte; others through channels.
    bool m_plain32;
    std::array<QRgb, 256> m_palette;
    std::array<TDibChannel, 3> m_channels;
    // 1 bit: the eight pixels of every byte value.
    std::vector<std::array<QRgb, 8>> m_bytePixels;
};

// What becomes of a DIB's alpha.
enum class DibAlpha {
    Opaque,         // Format_RGB32: bitmaps are opaque
    Premultiplied,  // Format_ARGB32_Premultiplied from a 32-bit DIB's alpha
                    // mask or, without one, its fourth byte (as AlphaBlend
                    // takes it); other DIBs opaque
};

// The whole picture; pixels that run-length data leaves out take palette
// entry 0. Throws PictureError when the bits are too short for an
// uncompressed layout, and for an embedded JPEG or PNG; a null image when
// its pixels cannot be allocated. With into (Opaque only), the pixels
// go there (width x height x 4 bytes, which must outlive the image).
QImage DecodeDibPixels(const DibFormat& format, std::span<const std::uint8_t> bits,
                       DibAlpha alpha = DibAlpha::Opaque, uchar* into = nullptr);

} // namespace sld
