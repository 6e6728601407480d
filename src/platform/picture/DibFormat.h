#pragma once
// The header of a device-independent bitmap (a BITMAPINFO: header, channel
// masks, colour table) as bitmap files, metafiles and rich text carry it.
// Every header kind in use is read: the OS/2 core header (12 bytes), the
// short OS/2 2.x one (16), the info header (40) and its longer kinds with
// masks inside (52, 56, 64, 108, 124).

#include <QRgb>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace sld {

// Compression values of the header.
constexpr std::uint32_t BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitFields = 3, BiJpeg = 4, BiPng = 5,
                        BiAlphaBitFields = 6;

struct DibFormat {
    int width = 0;
    int height = 0;  // always positive
    bool topDown = false;
    int bitCount = 0;  // 0 only for an embedded JPEG or PNG
    std::uint32_t compression = BiRgb;
    std::uint32_t headerSize = 0;
    std::uint32_t coloursUsed = 0;  // 0: as many as the bit count allows
    // Where red, green, blue and alpha lie in a 16- or 32-bit pixel; a zero
    // alpha mask means none. Files without masks get the defaults (5-5-5,
    // 8-8-8).
    std::array<std::uint32_t, 4> masks{};
    // The colour table entries that are there, opaque; at most 256.
    std::vector<QRgb> palette;
    // Bytes of header, masks and colour table as the header states them:
    // where the bits of a packed DIB begin.
    std::uint64_t tableEnd = 0;
    // Entries of the colour table as the header states them.
    std::uint64_t tableEntries = 0;

    // Bytes of one stored row of uncompressed pixels.
    std::uint64_t Stride() const { return (std::uint64_t(width) * std::uint64_t(bitCount) + 31) / 32 * 4; }
    bool RunLength() const { return compression == BiRle8 || compression == BiRle4; }
    bool Embedded() const { return compression == BiJpeg || compression == BiPng; }
};

// Reads the BITMAPINFO at the start of info. The colour table keeps the
// entries that lie inside info, so a table cut short (by a file's pixel
// offset or a record's info size) keeps the ones there and the rest are
// black. Only layouts that can be decoded pass: 1, 4, 8, 16, 24 or 32 bits,
// run-length data with 8 and 4 bits, bit fields with 16 and 32 bits, and
// an embedded JPEG or PNG with 0 bits. Throws PictureError ("Invalid
// bitmap: ...") otherwise; allocates nothing sized by the header.
DibFormat ParseDibHeader(std::span<const std::uint8_t> info);

} // namespace sld
