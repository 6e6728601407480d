#pragma once
// A BMP file image's pixels through the DIB decoder: every layout the header
// check admits (1, 4, 8, 16, 24 and 32 bits, bit fields of any widths, RLE8
// and RLE4) is read row by row straight into opaque 32-bit pixels. Nearly
// all the pictures a show holds are uncompressed and are drawn this way
// from their file image, without an intermediate copy.

#include "platform/picture/DibDecode.h"

#include <QImage>

#include <cstdint>
#include <span>

namespace sld {

// What the header check learnt of a file; the check guarantees that the
// rows an uncompressed layout needs lie inside the bytes.
struct BmpLayout : DibFormat {
    std::uint32_t infoSize = 0;     // 12 for the OS/2 core header
    std::uint32_t pixelOffset = 0;  // from the file's first byte
};

// True when the rows lie in the file image as they are shown, uncompressed,
// so that TBmpRows reads them from there without decoding the rest.
bool IsPlainBmp(const BmpLayout& layout);

// Decodes the rows of a file image one at a time, top row first whatever
// order the file stores them in. Run-length data is expanded once, when the
// reader is made.
class TBmpRows : public TDibRows {
public:
    // file and layout as checked; file must outlive the reader.
    TBmpRows(std::span<const std::uint8_t> file, const BmpLayout& layout)
        : TDibRows(layout, file.subspan(layout.pixelOffset)) {}
};

// The picture as Format_RGB32, in any layout the header check admits
// (run-length data too); palette indices past the stored palette are black.
// A null image when its pixels cannot be allocated. With into, the pixels
// go there (width x height x 4 bytes, which must outlive the image) instead
// of into memory of the image's own.
QImage DecodePlainBmp(std::span<const std::uint8_t> file, const BmpLayout& layout,
                      uchar* into = nullptr);

} // namespace sld
