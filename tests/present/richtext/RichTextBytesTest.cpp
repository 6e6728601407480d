// A rich-text item's text as the RTF bytes it stands for: raw bytes, escaped
// bytes and text widened through a code page all reach the reader as the
// same document, and draw the same through PaintFrame.
#include "present/Composition.h"
#include "present/RichText.h"

#include "ImageCompare.h"
#include "demo/DemoText.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using namespace sld;

// A header as a Polish word processor writes it, and one without \ansicpg.
const std::u16string kPolish = u"{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\\f0\\fs48 ";
const std::u16string kNoAnsicpg = u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\\f0\\fs48 ";

struct BytesRow {
    const char* name;
    std::u16string text;       // the item's FText
    std::u16string reference;  // the same document, every byte above 0x7F escaped
    std::u16string drawn;      // the text the reader makes of both
    friend void PrintTo(const BytesRow& r, std::ostream* os) { *os << r.name; }
};

const BytesRow kRows[] = {
    {"EscapedBytes", kPolish + u"\\'b9\\'e6\\'ea\\'bf}", kPolish + u"\\'b9\\'e6\\'ea\\'bf}", u"ąćęż"},
    {"RawBytes", kPolish + u"\u00b9\u00e6\u00ea\u00bf}", kPolish + u"\\'b9\\'e6\\'ea\\'bf}", u"ąćęż"},
    {"WidenedThrough1250", kPolish + u"ąćęż}", kPolish + u"\\'b9\\'e6\\'ea\\'bf}", u"ąćęż"},
    // ó is U+00F3 and byte F3 alike: units below 256 stay bytes in a widened text too.
    {"WidenedWithLettersBelow256", kPolish + u"Zażółć}", kPolish + u"Za\\'bf\\'f3\\'b3\\'e6}", u"Zażółć"},
    {"WidenedWithoutAnsicpgIs1250", kNoAnsicpg + u"ąćęż}", kNoAnsicpg + u"\\'b9\\'e6\\'ea\\'bf}", u"ąćęż"},
    {"WidenedThroughTheAnsicpgNamed",
     u"{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0\\fs48 джзй}",
     u"{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0\\fs48 \\'e4\\'e6\\'e7\\'e9}",
     u"джзй"},
    {"UnknownAnsicpgIs1250",
     u"{\\rtf1\\ansi\\ansicpg99999{\\fonttbl{\\f0\\fcharset238 Arial;}}\\f0\\fs48 ąćęż}",
     u"{\\rtf1\\ansi\\ansicpg99999{\\fonttbl{\\f0\\fcharset238 Arial;}}\\f0\\fs48 \\'b9\\'e6\\'ea\\'bf}", u"ąćęż"},
    // An escaped backslash spells no control word: the code page stays 1250.
    {"AnsicpgAsPlainTextIsNoControlWord", kNoAnsicpg + u"\\\\ansicpg1251 ą}",
     kNoAnsicpg + u"\\\\ansicpg1251 \\'b9}", u"\\ansicpg1251 ą"},
    {"CharacterTheCodePageLacksIsAQuestionMark", kPolish + u"ж}", kPolish + u"?}", u"?"},
};

class RichTextBytesCase : public testing::TestWithParam<BytesRow> {};

INSTANTIATE_TEST_SUITE_P(RichTextBytes, RichTextBytesCase, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The item drawn on a white 300 x 80 work bitmap without frame definitions.
QImage Painted(TRichTextEngine& engine, const std::u16string& text)
{
    QImage work(300, 80, QImage::Format_RGB32);
    work.fill(Qt::white);
    const TFrameDefList defs;
    TCanvasFont font;
    TComposition c{work, defs, 96, font, {}, &engine};
    TDemoFrame frame;
    auto item = std::make_unique<TDemoRTFText>();
    item->FText = text;
    frame.Add(std::move(item));
    PaintFrame(c, frame);
    return work;
}

TEST_P(RichTextBytesCase, ReachesTheReaderAsItsBytesAndDrawsAsTheEscapedForm)
{
    const BytesRow& row = GetParam();
    TRichTextEngine engine;
    PrepareRichText(engine, RichTextBytes(row.reference), 96);
    ASSERT_EQ(engine.Text().toStdU16String(), row.drawn);   // the reference itself reads right
    PrepareRichText(engine, RichTextBytes(row.text), 96);
    EXPECT_EQ(engine.Text().toStdU16String(), row.drawn);

    const QImage expected = Painted(engine, row.reference);
    const QImage actual = Painted(engine, row.text);
    EXPECT_GT(sldtest::countColour(expected, expected.rect(), qRgb(0, 0, 0), 80), 40);   // glyphs drawn
    EXPECT_TRUE(sldtest::imagesMatch(actual, expected, {0, 0}, QString("rich-text-bytes-") + row.name));
}

TEST(RichTextBytes, WidenedUnitsBecomeTheirCodePageBytes)
{
    // Every unit of the header is below 128 and is its own byte.
    const std::string head(kPolish.begin(), kPolish.end());
    EXPECT_EQ(RichTextBytes(kPolish + u"ąćęż}"), head + "\xb9\xe6\xea\xbf}");
    EXPECT_EQ(RichTextBytes(kPolish + u"\u00b9\u00e6\u00ea\u00bf}"), head + "\xb9\xe6\xea\xbf}");
    EXPECT_EQ(RichTextBytes(u""), "");
}

} // namespace
