#pragma once
// The plain (uncompressed) BMP layouts decoded straight into opaque 32-bit
// pixels: 1, 4, 8 bits through the palette, 24 and 32 bits as stored. These
// are nearly all the pictures a show holds, and going through QImageReader
// cost them a device read per row, an indexed intermediate and a
// conversion; run-length, bit-field and 16-bit files still go that way.

#include <QImage>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace sld {

// What the header check learnt of a file; the check guarantees that the
// rows the layout needs lie inside the bytes.
struct BmpLayout {
    int width = 0;
    int height = 0;  // always positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t infoSize = 0;     // 12 for the OS/2 core header
    std::uint32_t pixelOffset = 0;  // from the file's first byte
    std::uint32_t coloursUsed = 0;  // 0: as many as the bit count allows
};

// True when DecodePlainBmp handles the layout.
bool IsPlainBmp(const BmpLayout& layout);

// Decodes the rows of a plain file image one at a time, top row first
// whatever order the file stores them in.
class TBmpRows {
public:
    // file and layout as checked; file must outlive the reader.
    TBmpRows(std::span<const std::uint8_t> file, const BmpLayout& layout);
    // Writes pixels [x0, x1) of row y as opaque 32-bit pixels to out[0..].
    void Row(int y, QRgb* out, int x0, int x1) const;
    void Row(int y, QRgb* out) const { Row(y, out, 0, m_layout.width); }

private:
    std::span<const std::uint8_t> m_file;
    BmpLayout m_layout;
    std::size_t m_stride;
    std::array<QRgb, 256> m_palette;
    // 1 bit: the eight pixels of every byte value.
    std::vector<std::array<QRgb, 8>> m_bytePixels;
};

// The picture as Format_RGB32; palette indices past the stored palette are
// black. A null image when its pixels cannot be allocated. With into, the
// pixels go there (width x height x 4 bytes, which must outlive the image)
// instead of into memory of the image's own.
QImage DecodePlainBmp(std::span<const std::uint8_t> file, const BmpLayout& layout,
                      uchar* into = nullptr);

} // namespace sld
