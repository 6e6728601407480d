#pragma once
// The base of every slide item: its placement flags and the name of the
// frame definition it is placed in.

#include "demo/BaseType.h"

#include <cstdint>
#include <string>

namespace sld {

// The bits of FFlags (bit n = element n of the old set type), as masks.
// Bits 8 to 31 mean nothing and are carried unchanged.
enum TDemoItemFlag : std::uint32_t {
    dfAlignLeft = 1u << 0,        // picture at the left edge; text left-aligned
    dfAlignRight = 1u << 1,       // picture at the right edge; text right-aligned; wins over left
    dfAlignTop = 1u << 2,         // picture at the top edge
    dfAlignBottom = 1u << 3,      // picture at the bottom edge; wins over top
    dfTitleBackground = 1u << 4,  // common part: the window title text / the background bitmap
    dfTileHorz = 1u << 5,         // picture repeated across the frame
    dfTileVert = 1u << 6,         // picture repeated down the frame
    dfAutoPlay = 1u << 7,         // clip plays as soon as its slide is shown
};
using TDemoItemFlags = std::uint32_t;

// Kinds and tags of the stored parts.
constexpr std::uint8_t KindFlags = 2;        // known part: FFlags, 4 bytes
constexpr std::uint8_t KindFileImage = 160;  // big part: picture or clip file image
constexpr std::uint16_t TagFrameName = 10000;
constexpr std::uint16_t TagText = 1;

class TDemoComponent : public TExtendedRecord {
public:
    TDemoItemFlags FFlags = 0;
    std::string FFrameName;  // 8-bit, ANSI code page (UTF-8)

protected:
    TPartResult ReadKnownPart(TMemoryStream& stream, TPartHeader header) override;
    TPartResult ReadStringPart(std::uint16_t tag, const std::u16string& text) override;
    void WriteParts(TMemoryStream& stream) override;
};

} // namespace sld
