#pragma once
// Tiny shows whose slides cost far more to draw than their bytes suggest:
// each item stays inside what one picture may be, but together they would
// take gigabytes or minutes. Shared by the budget tests, which also write
// them out as shows and as seeds of the slide fuzz target.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace budgetfix {

using Bytes = std::vector<std::uint8_t>;

// A show as two or more parts, each its decompressed record stream.
struct TShow {
    std::vector<Bytes> parts;   // part 0 the common part
    int level = 9;              // zlib level the parts are packed at
    std::map<int, Bytes> packed;  // parts given as their zlib stream instead
};

// 64 run-length bitmaps of 16384 x 2048 on one slide (60 bytes each).
TShow RunLengthBitmaps(int count = 64);
// count one-bit 16384 x 2048 pictures in the common part, two slides.
TShow LargeCommonPictures(int count);
// A WMF of count StretchDIB records, each a 1800 x 1800 run-length DIB
// (as large as the budget lets one be held) stretched over the picture.
TShow StretchedDibs(int count = 2000);
// The same metafile as the picture of a rich-text item: 200 records, as
// many as a text part holds in hexadecimal.
TShow StretchedDibsInRtf(int count = 200);
// A 1 x 1 metafile tiled over the whole slide from the common part.
TShow TiledTinyMetafile();
// One zlib stream of mib MiB of zeros, about a thousandth of that in size,
// made without deflating all of them.
Bytes ZeroStream(std::size_t mib);
// A slide part of mib MiB of zeros in a stream about a thousandth of that.
TShow DeflateBomb(std::size_t mib);

// The payload (header, parts, part table) of a show.
Bytes Payload(const TShow& show);
// The first slide as the slide fuzz target's input: a byte whose bit 0
// says the common part is given as its zlib stream and bit 1 the same of
// the slide, the common part's length (4 bytes, little-endian), the common
// part, the slide. A part larger than 16 KiB is given packed.
Bytes FuzzInput(const TShow& show);

} // namespace budgetfix
