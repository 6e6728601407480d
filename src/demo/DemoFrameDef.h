#pragma once
// A frame definition: a named layout rectangle with the font settings of
// the plain text placed in it. Its rectangle becomes pixels through
// ResolveFrameRect (demo/FrameGeometry.h).

#include "demo/BaseType.h"

#include <cstdint>
#include <string>

namespace sld {

// The bits of FUnits, as masks. With neither bit of an axis, that axis is
// in hundred-thousandths of the drawing area; with both, pixels win.
enum TFrameUnit : std::uint32_t {
    fuHorzPixels = 1u << 0,     // Left, Right in thousandths of a 96-dpi pixel
    fuHorzReference = 1u << 1,  // Left, Right in 1/100000 of a 1024-pixel width at 96 dpi
    fuVertPixels = 1u << 2,     // Top, Bottom in thousandths of a 96-dpi pixel
    fuVertReference = 1u << 3,  // Top, Bottom in 1/100000 of a 768-pixel height at 96 dpi
};
using TFrameUnits = std::uint32_t;

struct TFrameRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const TFrameRect&) const = default;
};

constexpr std::uint8_t KindFrameGeometry = 1;  // known part: 28 bytes, below
constexpr std::size_t FrameGeometrySize = 28;  // rect, font size, code page, units
constexpr std::uint16_t TagFrameDefName = 10000;
constexpr std::uint16_t TagFontName = 100;

class TDemoFrameDef : public TExtendedRecord {
public:
    TDemoFrameDef() { TDemoFrameDef::Init(); }
    // Class id 6, the whole drawing area (0, 0, 100000, 100000), font size 0,
    // code page 3 (CP_THREAD_ACP), no units, empty names.
    void Init() override;

    std::string FName;                 // 8-bit, ANSI code page (UTF-8)
    TFrameRect FRect;                  // in frame units
    std::int32_t FFontSize = 0;        // points; 0 = 14
    std::int32_t FCodePage = 0;        // Windows code page of plain text; 0 = none given
    TFrameUnits FUnits = 0;
    std::string FFontName;             // empty = "Times New Roman"

protected:
    TPartResult ReadKnownPart(TMemoryStream& stream, TPartHeader header) override;
    TPartResult ReadStringPart(std::uint16_t tag, const std::u16string& text) override;
    void WriteParts(TMemoryStream& stream) override;
};

} // namespace sld
