#include "demo/DemoComponent.h"

#include "platform/codepage/CodePage.h"

namespace sld {

namespace {
void putLe32(std::uint8_t* b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[i] = std::uint8_t(v >> (8 * i));
}
std::uint32_t getLe32(const std::uint8_t* b)
{
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
}
} // namespace

TPartResult TDemoComponent::ReadKnownPart(TMemoryStream& stream, TPartHeader header)
{
    if (header.Kind != KindFlags)
        return prSkip;
    // A shorter part changes only the leading bytes of the flags.
    std::uint8_t bytes[4];
    putLe32(bytes, FFlags);
    ReadFixed(stream, bytes, sizeof bytes, header.Length);
    FFlags = getLe32(bytes);
    return prHandled;
}

TPartResult TDemoComponent::ReadStringPart(std::uint16_t tag, const std::u16string& text)
{
    if (tag == TagFrameName) {
        FFrameName = ToAnsi(text);
        return prHandled;
    }
    return TExtendedRecord::ReadStringPart(tag, text);
}

void TDemoComponent::WriteParts(TMemoryStream& stream)
{
    std::uint8_t bytes[4];
    putLe32(bytes, FFlags);
    WriteKnownPart(stream, KindFlags, bytes, sizeof bytes);
    WriteStringPart(stream, TagFrameName, FromAnsi(FFrameName));
}

} // namespace sld
