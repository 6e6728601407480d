#pragma once
// Device-independent bitmaps as metafiles carry them: a BITMAPINFO (header
// and colour table) and the pixel bits, either side by side (WMF) or at
// separate offsets of a record (EMF).

#include "platform/picture/DrawBudget.h"

#include <QImage>
#include <cstdint>
#include <span>
#include <vector>

namespace sld {

// The colours of the selected palette, for DIBs whose colour table holds
// 16-bit palette indexes (DIB_PAL_COLORS) rather than RGB values.
using DibPalette = std::vector<std::uint32_t>;   // COLORREFs

// Bytes of header plus colour table that a BITMAPINFO at the start of info
// occupies; 0 when the header is not one of the known kinds or too short.
std::size_t DibInfoSize(std::span<const std::uint8_t> info, bool paletteIndexes = false);

// Decodes a DIB into an image. Returns a null image when the header is not
// understood or the bits are too short for it; never reads past either span.
// With a palette, the colour table is read as indexes into it. Every
// decoder charges budget with the pixels before it makes them, and throws
// TBudgetError when they do not fit.
QImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                 TDrawBudget& budget, const DibPalette* palette = nullptr);

// As DecodeDib, but a 32-bit DIB keeps its fourth byte as alpha
// (premultiplied, as AlphaBlend takes it).
QImage DecodeDibWithAlpha(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                          TDrawBudget& budget);

// A WMF Bitmap16 (device-dependent bitmap): type, width, height, bytes per
// row, planes, bits per pixel, then the rows top first. 1, 24 and 32 bits
// per pixel are read; a monochrome one takes zero and one as the colours
// given (RGB).
QImage DecodeBitmap16(std::span<const std::uint8_t> data, QRgb zero, QRgb one, TDrawBudget& budget);

// A packed DIB: the BITMAPINFO directly followed by its bits.
QImage DecodePackedDib(std::span<const std::uint8_t> dib, TDrawBudget& budget,
                       const DibPalette* palette = nullptr);

} // namespace sld
