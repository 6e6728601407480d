#pragma once
// Record parts that WMF and EMF store alike but for their field widths: the
// LOGFONT of a font object and a palette's entries.

#include "platform/metafile/GdiState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sld {

class ByteReader;

// WMF: 16-bit fields and a face name of at most 32 bytes in the font's
// character set, NUL-terminated or cut short by the record's end.
GdiFont ReadLogFont16(ByteReader& r);
// EMF: 32-bit fields and a UTF-16 face name of at most 32 units, ended by a
// NUL unless all 32 are used.
GdiFont ReadLogFontW(ByteReader& r);

// count PALETTEENTRY values as COLORREFs (the flags byte dropped), checked
// against what the reader holds before any is read.
std::vector<std::uint32_t> ReadPaletteEntries(ByteReader& r, std::size_t count);

} // namespace sld
