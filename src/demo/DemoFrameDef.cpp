/*
 * Loads and saves a frame definition: its geometry as one group of seven words, its two names as
 * string parts. Init supplies the values that remain when a part is absent or short.
 */
#include "demo/DemoFrameDef.h"

#include "demo/DemoClasses.h"
#include "platform/codepage/CodePage.h"

#include <array>

namespace sld {

namespace {

// The geometry part's fields, in their stored order.
using TGeometryWords = std::array<std::uint32_t, FrameGeometrySize / 4>;

TGeometryWords geometryWords(const TDemoFrameDef& def)
{
    // This order is the stored format, and ReadKnownPart unpacks by the same positions, so the two
    // must change together.
    return {std::uint32_t(def.FRect.Left), std::uint32_t(def.FRect.Top), std::uint32_t(def.FRect.Right),
            std::uint32_t(def.FRect.Bottom), std::uint32_t(def.FFontSize), std::uint32_t(def.FCodePage),
            def.FUnits};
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
    TGeometryWords w = geometryWords(*this);
    // A 20-byte part sets the rectangle and font size but leaves code page and units alone.
    ReadFixedWords(stream, w, header.Length);
    FRect = {std::int32_t(w[0]), std::int32_t(w[1]), std::int32_t(w[2]), std::int32_t(w[3])};
    FFontSize = std::int32_t(w[4]);
    FCodePage = std::int32_t(w[5]);
    FUnits = w[6];
    return prHandled;
}

TPartResult TDemoFrameDef::ReadStringPart(std::uint16_t tag, const std::u16string& text)
{
    // Returning prSkip for a name that was taken does no harm: the caller has read the text
    // already and acts on prKeep alone.
    if (tag == TagFrameDefName)
        FName = ToAnsi(text);
    else if (tag == TagFontName)
        FFontName = ToAnsi(text);
    // Any other tag is dropped.
    return prSkip;
}

void TDemoFrameDef::WriteParts(TMemoryStream& stream)
{
    WriteKnownWords(stream, KindFrameGeometry, geometryWords(*this));
    WriteStringPart(stream, TagFrameDefName, FromAnsi(FName));
    WriteStringPart(stream, TagFontName, FromAnsi(FFontName));
}

} // namespace sld
