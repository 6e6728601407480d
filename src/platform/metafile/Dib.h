#pragma once
// Device-independent bitmaps as metafiles carry them: a BITMAPINFO (header
// and colour table) and the pixel bits, either side by side (WMF) or at
// separate offsets of a record (EMF).

#include <QImage>
#include <cstdint>
#include <span>

namespace sld {

// Bytes of header plus colour table that a BITMAPINFO at the start of info
// occupies; 0 when the header is not one of the known kinds or too short.
std::size_t DibInfoSize(std::span<const std::uint8_t> info);

// Decodes a DIB into an image. Returns a null image when the header is not
// understood or the bits are too short for it; never reads past either span.
QImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits);

// A packed DIB: the BITMAPINFO directly followed by its bits.
QImage DecodePackedDib(std::span<const std::uint8_t> dib);

} // namespace sld
