#pragma once
// Text items: plain Unicode text, and rich text whose text is an RTF
// document (one UTF-16 code unit per RTF byte).

#include "demo/DemoComponent.h"

#include <string>

namespace sld {

class TDemoPlainText : public TDemoComponent {
public:
    TDemoPlainText() { TDemoPlainText::Init(); }
    // Class id 3, dfAlignLeft, frame "TEXT".
    void Init() override;

    std::u16string FText;

protected:
    TPartResult ReadStringPart(std::uint16_t tag, const std::u16string& text) override;
    void WriteParts(TMemoryStream& stream) override;
};

class TDemoRTFText : public TDemoPlainText {
public:
    TDemoRTFText() { TDemoRTFText::Init(); }
    // The plain-text defaults, then class id 5 and frame "GRAPHIC".
    void Init() override;
};

} // namespace sld
