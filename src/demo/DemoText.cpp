/*
 * Sets the text items' defaults and carries FText through the TagText string part, leaving other
 * string tags to TDemoComponent.
 */
#include "demo/DemoText.h"

#include "demo/DemoClasses.h"

namespace sld {

void TDemoPlainText::Init()
{
    FClassId = ClassIdPlainText;
    FFlags = dfAlignLeft;
    FFrameName = "TEXT";
}

TPartResult TDemoPlainText::ReadStringPart(std::uint16_t tag, const std::u16string& text)
{
    if (tag == TagText) {
        FText = text;
        return prHandled;
    }
    return TDemoComponent::ReadStringPart(tag, text);
}

void TDemoPlainText::WriteParts(TMemoryStream& stream)
{
    TDemoComponent::WriteParts(stream);
    WriteStringPart(stream, TagText, FText);
}

void TDemoRTFText::Init()
{
    // Runs first, since it would overwrite the class id and frame name set below; dfAlignLeft
    // stays.
    TDemoPlainText::Init();
    FClassId = ClassIdRTFText;
    FFrameName = "GRAPHIC";
}

} // namespace sld
