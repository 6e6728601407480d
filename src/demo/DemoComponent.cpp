/*
 * Reads and writes the two parts shared by slide items, the flags and the frame name, converting
 * the name between ANSI and UTF-16 on the way.
 */
#include "demo/DemoComponent.h"

#include "platform/codepage/CodePage.h"

namespace sld {

TPartResult TDemoComponent::ReadKnownPart(TMemoryStream& stream, TPartHeader header)
{
    // Other known kinds are dropped and will not be saved again, whereas unknown string tags below
    // are kept.
    if (header.Kind != KindFlags)
        return prSkip;
    // A shorter part changes only the leading bytes of the flags.
    ReadFixedWords(stream, std::span(&FFlags, 1), header.Length);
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
    WriteKnownWords(stream, KindFlags, std::span(&FFlags, 1));
    WriteStringPart(stream, TagFrameName, FromAnsi(FFrameName));
}

} // namespace sld
