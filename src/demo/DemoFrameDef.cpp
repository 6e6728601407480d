#include "demo/DemoFrameDef.h"

#include "demo/DemoClasses.h"
#include "platform/codepage/CodePage.h"

namespace sld {

namespace {
void put32(std::uint8_t* b, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}
std::int32_t get32(const std::uint8_t* b)
{
    return std::int32_t(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) |
                        (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24));
}
} // namespace

void TDemoFrameDef::Init()
{
    FClassId = ClassIdFrameDef;
    FRect = {0, 0, 100000, 100000};
    FFontSize = 0;
    FCodePage = CP_THREAD_ACP;
    FUnits = 0;
}

TPartResult TDemoFrameDef::ReadKnownPart(TMemoryStream& stream, TPartHeader header)
{
    if (header.Kind != KindFrameGeometry)
        return prSkip;
    // The field group as stored; a shorter part leaves the trailing fields
    // at their current values.
    std::uint8_t b[FrameGeometrySize];
    put32(b + 0, FRect.Left);
    put32(b + 4, FRect.Top);
    put32(b + 8, FRect.Right);
    put32(b + 12, FRect.Bottom);
    put32(b + 16, FFontSize);
    put32(b + 20, FCodePage);
    put32(b + 24, std::int32_t(FUnits));
    ReadFixed(stream, b, sizeof b, header.Length);
    FRect = {get32(b + 0), get32(b + 4), get32(b + 8), get32(b + 12)};
    FFontSize = get32(b + 16);
    FCodePage = get32(b + 20);
    FUnits = std::uint32_t(get32(b + 24));
    return prHandled;
}

TPartResult TDemoFrameDef::ReadStringPart(std::uint16_t tag, const std::u16string& text)
{
    if (tag == TagFrameDefName)
        FName = ToAnsi(text);
    else if (tag == TagFontName)
        FFontName = ToAnsi(text);
    // Any other tag is dropped.
    return prSkip;
}

void TDemoFrameDef::WriteParts(TMemoryStream& stream)
{
    std::uint8_t b[FrameGeometrySize];
    put32(b + 0, FRect.Left);
    put32(b + 4, FRect.Top);
    put32(b + 8, FRect.Right);
    put32(b + 12, FRect.Bottom);
    put32(b + 16, FFontSize);
    put32(b + 20, FCodePage);
    put32(b + 24, std::int32_t(FUnits));
    WriteKnownPart(stream, KindFrameGeometry, b, sizeof b);
    WriteStringPart(stream, TagFrameDefName, FromAnsi(FName));
    WriteStringPart(stream, TagFontName, FromAnsi(FFontName));
}

} // namespace sld
