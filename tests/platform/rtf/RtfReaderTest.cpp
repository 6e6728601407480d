// The RTF reader's mapping: each row is a small document, the text it must
// produce and the formats found on its characters.
#include "platform/rtf/FontResolver.h"
#include "platform/rtf/RichTextEngine.h"
#include "platform/rtf/RtfTable.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

#include <functional>

using namespace sld;

// Readable failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// The engine's text with paragraph marks shown as '|'.
QString Shown(const TRichTextEngine& e)
{
    // Every paragraph mark becomes '|', so an expected text can show an empty paragraph as "||".
    // The rows' own text must hold no '|', which would look the same.
    return e.Text().replace(QChar::ParagraphSeparator, QChar(u'|'));
}

// QTextCursor::charFormat() gives the format of the character before the cursor, so the cursor
// goes one past pos: CharAt(e, 0) puts it at 1 and reads the first character. The cast is there
// because a cursor takes a non-const document; nothing is edited through it.
QTextCharFormat CharAt(const TRichTextEngine& e, int pos)
{
    QTextCursor c(const_cast<QTextDocument*>(&e.Document()));
    c.setPosition(pos + 1);
    return c.charFormat();
}

// pos counts document positions, paragraph marks included: in "l|c|r" the paragraphs start at 0, 2
// and 4. Any position inside a paragraph finds the same block.
QTextBlockFormat BlockAt(const TRichTextEngine& e, int pos)
{
    return e.Document().findBlock(pos).blockFormat();
}

// The text is always compared; check adds what the text cannot show, such as weights, colours and
// indents, and is nullptr where the text says it all.
struct Snippet {
    const char* name;
    // Filled from string literals, so a row cannot hold a NUL byte; Damaged below takes a
    // QByteArray for that.
    std::string rtf;
    const char16_t* text;
    std::function<void(const TRichTextEngine&)> check;
};

// GoogleTest finds this by the argument's type and names the row in its output instead of dumping
// the bytes of the struct.
void PrintTo(const Snippet& s, std::ostream* os) { *os << s.name; }

class Mapping : public testing::TestWithParam<Snippet> {};

// The rows select these fonts by number, and the charset decides how a byte is read: \'ea is "ę"
// under \f0, "к" under \f2 and "ê" under \f1. \f4 has a name no rule knows, and no \f9 is defined,
// which the font family row relies on. Changing a number or a charset here changes what several
// rows expect.
const char* kFonts =
    "{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman CE;}{\\f1\\fswiss\\fcharset0 Arial;}"
    "{\\f2\\fmodern\\fcharset204 Courier New Cyr;}{\\f3\\ftech\\fcharset2 Symbol;}"
    "{\\f4\\fmodern Nosuchfont Mono;}}";

// Adds the header, the font table and the closing brace, so body is only the inside of the
// document and must have balanced braces. \deff0 makes \f0 the font of text that selects none.
std::string WithFonts(const char* body)
{
    return std::string("{\\rtf1\\ansi\\ansicpg1252\\deff0") + kFonts + body + "}";
}

// Rows are name, document, expected text and check. Bytes of 0x80 and above are written as hex
// escapes, which in C++ take every hex digit that follows; hence the split literal in "\x81" "A}".
// In the raw Shift-JIS row the byte 0x83 takes the backslash after it and gives U+30BD, and 0x81
// takes a brace, which then opens or closes no group. A reader that split control words from text
// before pairing bytes would fail there.
const Snippet kSnippets[] = {
    {"Paragraphs", "{\\rtf1 Hello\\par World}", u"Hello|World", nullptr},
    {"TrailingParKeepsNoEmptyParagraph", "{\\rtf1 A\\par B\\par}", u"A|B", nullptr},
    {"EmptyParagraphInside", "{\\rtf1 A\\par\\par B}", u"A||B", nullptr},
    {"GroupRestoresCharacterState", "{\\rtf1 a{\\b b}c}", u"abc",
     [](const TRichTextEngine& e) {
         // The space after a control word ends it and is not text, so the letters stand at 0, 1
         // and 2 with nothing between them. Bold ends with the group, without a \b0.
         EXPECT_EQ(CharAt(e, 0).fontWeight(), QFont::Normal);
         EXPECT_EQ(CharAt(e, 1).fontWeight(), QFont::Bold);
         EXPECT_EQ(CharAt(e, 2).fontWeight(), QFont::Normal);
     }},
    {"ZeroParameterTurnsOff", "{\\rtf1\\b\\i a\\b0 b\\i0 c}", u"abc",
     [](const TRichTextEngine& e) {
         EXPECT_TRUE(CharAt(e, 0).fontItalic());
         // \b0 ends bold alone; italic runs on until \i0, so the two switches must be kept apart.
         EXPECT_EQ(CharAt(e, 1).fontWeight(), QFont::Normal);
         EXPECT_TRUE(CharAt(e, 1).fontItalic());
         EXPECT_FALSE(CharAt(e, 2).fontItalic());
     }},
    {"FontSizeInHalfPoints", "{\\rtf1 a\\fs36 b\\fs15 c}", u"abc",
     [](const TRichTextEngine& e) {
         EXPECT_EQ(e.CharHeight(0), 240);   // RTF's default, 12 points
         // Heights are in twips and a half-point is ten of them: \fs36 is 18 points, 360 twips.
         // The odd \fs15 is 7.5 points and must stay 150, not be rounded to a whole point.
         EXPECT_EQ(e.CharHeight(1), 360);
         EXPECT_EQ(e.CharHeight(2), 150);
     }},
    {"PlainResetsCharacterFormat", "{\\rtf1\\b\\i\\ul\\fs40 a\\plain b}", u"ab",
     [](const TRichTextEngine& e) {
         EXPECT_EQ(CharAt(e, 1).fontWeight(), QFont::Normal);
         EXPECT_FALSE(CharAt(e, 1).fontItalic());
         EXPECT_EQ(CharAt(e, 1).underlineStyle(), QTextCharFormat::NoUnderline);
         // Back to the 12-point default, not to the size in force before \fs40.
         EXPECT_EQ(e.CharHeight(1), 240);
     }},
    {"UnderlineVariantsAndStrike", "{\\rtf1\\ul a\\ulnone b\\uld c\\ulwave d\\ul0\\strike e\\strike0 f}",
     u"abcdef",
     [](const TRichTextEngine& e) {
         EXPECT_EQ(CharAt(e, 0).underlineStyle(), QTextCharFormat::SingleUnderline);
         EXPECT_EQ(CharAt(e, 1).underlineStyle(), QTextCharFormat::NoUnderline);
         EXPECT_EQ(CharAt(e, 2).underlineStyle(), QTextCharFormat::DotLine);
         EXPECT_EQ(CharAt(e, 3).underlineStyle(), QTextCharFormat::WaveUnderline);
         EXPECT_TRUE(CharAt(e, 4).fontStrikeOut());
         EXPECT_FALSE(CharAt(e, 5).fontStrikeOut());
     }},
    {"SuperSubAndRaised", "{\\rtf1 a{\\super b}{\\sub c}{\\up6 d}}", u"abcd",
     [](const TRichTextEngine& e) {
         EXPECT_EQ(CharAt(e, 1).verticalAlignment(), QTextCharFormat::AlignSuperScript);
         EXPECT_EQ(CharAt(e, 2).verticalAlignment(), QTextCharFormat::AlignSubScript);
         EXPECT_EQ(CharAt(e, 3).verticalAlignment(), QTextCharFormat::AlignNormal);
         EXPECT_EQ(CharAt(e, 3).intProperty(rtfprop::UpOffset), 6);
     }},
    {"CapsAndSmallCaps", "{\\rtf1{\\caps a}{\\scaps b}c}", u"abc",
     [](const TRichTextEngine& e) {
         // Capitals are a format only; the stored text stays lower-case "abc".
         EXPECT_EQ(CharAt(e, 0).fontCapitalization(), QFont::AllUppercase);
         EXPECT_EQ(CharAt(e, 1).fontCapitalization(), QFont::SmallCaps);
         EXPECT_EQ(CharAt(e, 2).fontCapitalization(), QFont::MixedCase);
     }},
    {"ColourTable", "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                    "\\cf1 r\\cf0 k{\\highlight2 h}{\\cb2 g}\\cf9 x}",
     u"rkhgx",
     [](const TRichTextEngine& e) {
         // The lone semicolon at the start of the table is entry 0, the automatic colour, so red
         // is entry 1 and blue entry 2.
         EXPECT_EQ(CharAt(e, 0).foreground().color(), QColor(255, 0, 0));
         // \cf0 follows \cf1 here, so the reader has to take the property away again; setting
         // black would fail this.
         EXPECT_FALSE(CharAt(e, 1).hasProperty(QTextFormat::ForegroundBrush));   // automatic
         // \highlight and \cb both end up as the background brush, here from the same entry.
         EXPECT_EQ(CharAt(e, 2).background().color(), QColor(0, 0, 255));
         EXPECT_EQ(CharAt(e, 3).background().color(), QColor(0, 0, 255));
         EXPECT_FALSE(CharAt(e, 4).hasProperty(QTextFormat::ForegroundBrush));   // no such entry
     }},
    {"Alignments", "{\\rtf1\\ql l\\par\\qc c\\par\\qr r\\par\\qj j\\par\\pard d}", u"l|c|r|j|d",
     [](const TRichTextEngine& e) {
         // Only the horizontal bits are compared, so a vertical flag in the alignment would not
         // matter.
         const Qt::Alignment h = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;
         EXPECT_EQ(BlockAt(e, 0).alignment() & h, Qt::AlignLeft);
         EXPECT_EQ(BlockAt(e, 2).alignment() & h, Qt::AlignHCenter);
         EXPECT_EQ(BlockAt(e, 4).alignment() & h, Qt::AlignRight);
         EXPECT_EQ(BlockAt(e, 6).alignment() & h, Qt::AlignJustify);
         EXPECT_EQ(BlockAt(e, 8).alignment() & h, Qt::AlignLeft);   // \pard
     }},
    {"IndentsSpacingAndTabs",
     "{\\rtf1\\li720\\ri360\\fi-360\\sb120\\sa240\\sl-300\\tx1440\\tqr\\tx5000 a\\par"
     "\\pard\\sl360\\slmult1 b}",
     u"a|b",
     [](const TRichTextEngine& e) {
         const QTextBlockFormat a = BlockAt(e, 0);
         // Paragraph measures are kept as the twips written, under properties of the reader's own,
         // with their signs: \fi-360 stays a hanging first line.
         EXPECT_EQ(a.intProperty(rtfprop::LeftIndent), 720);
         EXPECT_EQ(a.intProperty(rtfprop::RightIndent), 360);
         EXPECT_EQ(a.intProperty(rtfprop::FirstIndent), -360);
         EXPECT_EQ(a.intProperty(rtfprop::SpaceBefore), 120);
         EXPECT_EQ(a.intProperty(rtfprop::SpaceAfter), 240);
         // The sign carries meaning in RTF: a negative \sl is an exact line height, here 15
         // points, so it must not be dropped.
         EXPECT_EQ(a.intProperty(rtfprop::LineSpacing), -300);
         const QList<QVariant> tabs = a.property(rtfprop::TabStops).toList();
         // Stops the check here if the count is wrong, since the next lines index the list.
         ASSERT_EQ(tabs.size(), 2);
         // Each stop is a QPoint with the position in x and the tab type in y. \tqr comes after
         // \tx1440 and so affects only the stop at 5000.
         EXPECT_EQ(tabs[0].toPoint(), QPoint(1440, QTextOption::LeftTab));
         EXPECT_EQ(tabs[1].toPoint(), QPoint(5000, QTextOption::RightTab));
         const QTextBlockFormat b = BlockAt(e, 2);
         // \pard has cleared everything the first paragraph set, the tab stops included.
         EXPECT_EQ(b.intProperty(rtfprop::LeftIndent), 0);
         // With \slmult1 the value is a multiple of a single line's 240, so 360 is one and a half
         // lines; the number means this only together with LineMultiple.
         EXPECT_EQ(b.intProperty(rtfprop::LineSpacing), 360);
         EXPECT_TRUE(b.boolProperty(rtfprop::LineMultiple));
         EXPECT_FALSE(b.hasProperty(rtfprop::TabStops));
     }},
    {"SpecialCharacters",
     "{\\rtf1 a\\tab b\\line c\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote"
     "\\~\\-\\_\\{\\}\\\\}",
     u"a\tb\u2028c\u2014\u2013\u2022\u2018\u2019\u201C\u201D\u00A0\u00AD\u2011{}\\", nullptr},
    {"PageAndSectionBreakParagraphs", "{\\rtf1 a\\page b\\sect c}", u"a|b|c", nullptr},
    {"SkippedDestinations",
     "{\\rtf1{\\*\\generator Writer;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}"
     "{\\header H}{\\footer F}{\\*\\unknowndest X}{\\pn\\pnlvlblt{\\pntxtb B}}a"
     "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt shown}}"
     "{\\object\\objemb{\\*\\objdata 0102}{\\result r}}{\\v hidden}b}",
     u"ashownrb", nullptr},
    {"BinaryDataIsNotLexed", "{\\rtf1 a{\\*\\blob\\bin3 {}\\}b}", u"ab", nullptr},
    {"ListTextIsShown", WithFonts("{\\pntext\\f3\\'b7\\tab}\\li360\\fi-360 item"),
     u"\u2022\titem", nullptr},
    // Symbol's bytes through the code-page service's table, the signs
    // beyond its Greek letters too.
    {"SymbolFaceSignsAndGreek", WithFonts("\\f3 W\\'c5\\'ce\\'e5"), u"\u03A9\u2295\u2208\u2211", nullptr},
    // Word writes a Symbol bullet as \u-3913 (U+F0B7), the face's own code.
    {"SymbolFacePrivateUseUnicode", WithFonts("\\f3\\u-3913?\\u-3867?"), u"\u2022\u2211", nullptr},
    {"MtExtraFaceByName",
     "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fnil\\fcharset2 MT Extra;}}\\f1 \\'4c\\'68}",
     u"\u22EF\u210F", nullptr},
    {"FontFamiliesThroughFontconfig", WithFonts("\\f0 a\\f1 b\\f2 c\\f4 d\\f9 e"), u"abcde",
     [](const TRichTextEngine& e) {
         // The endings " CE" and " Cyr" on the names in kFonts must not keep a font from finding
         // its family.
         EXPECT_EQ(CharAt(e, 0).fontFamilies().toStringList(), QStringList{"Liberation Serif"});
         EXPECT_EQ(CharAt(e, 1).fontFamilies().toStringList(), QStringList{"Liberation Sans"});
         EXPECT_EQ(CharAt(e, 2).fontFamilies().toStringList(), QStringList{"Liberation Mono"});
         // A name with no rule takes the generic family of its class.
         const QString mono = CharAt(e, 3).fontFamilies().toStringList().value(0);
         EXPECT_EQ(mono, ResolveFontFamily(QString(), FontFamilyClass::Modern));
         // By name alone the resolver gives another family, so the match above shows that \fmodern
         // decided it.
         EXPECT_NE(mono, ResolveFontFamily(QStringLiteral("Nosuchfont Mono")));
         // An undefined font number means the default font.
         EXPECT_EQ(CharAt(e, 4).fontFamilies().toStringList(), QStringList{"Liberation Serif"});
     }},
    {"HexUnderCentralEuropeanAndCyrillic", WithFonts("\\f0\\'ea\\'b9\\'9c\\f2\\'ea\\'e0\\f1\\'ea"),
     u"ęąśкаê", nullptr},
    {"AnsiCodePageForAnsiFonts",
     "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 \\'b3\\'f3d\\'9f}", u"łódź", nullptr},
    {"DoubleByteCodePage", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0\\'82\\'a0}", u"\u3042",
     nullptr},
    // Double-byte code pages: a lead byte and the byte after it are one
    // character, also when that byte is below 0x80 and, raw in the stream,
    // a backslash or a brace.
    {"ShiftJisEscapedBackslashTrail",
     "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'83\\'5c\\'95\\'5c}",
     u"\u30BD\u8868", nullptr},
    {"ShiftJisRawTrailBackslashAndBraces",
     "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \x83\\" "\x95\\"
     "a\x81{\x81}b}",
     u"\u30BD\u8868a\uFF0B\u00B1b", nullptr},
    {"ShiftJisEscapedLeadRawTrail",
     "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0\\'82`x}", u"\uFF21x", nullptr},
    {"ShiftJisHalfWidthKanaIsNoLead",
     "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0\\'b1{\\b x}\xb1}", u"\uFF71x\uFF71",
     [](const TRichTextEngine& e) { EXPECT_EQ(CharAt(e, 1).fontWeight(), QFont::Bold); }},
    {"AnsiCodePage932WithoutFontTable", "{\\rtf1\\ansi\\ansicpg932 \x83\\}", u"\u30BD", nullptr},
    {"GbkTrailsBelow80",
     "{\\rtf1{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0\\'81\\'40\x81{\x81}}", u"\u4E02\u4E84\u4E87",
     nullptr},
    {"HangulTrailsBelow80",
     "{\\rtf1{\\fonttbl{\\f0\\fcharset129 Gulim;}}\\f0\\'81\\'41\x81" "A}", u"\uAC02\uAC02", nullptr},
    {"Big5BackslashTrail",
     "{\\rtf1{\\fonttbl{\\f0\\fcharset136 MingLiU;}}\\f0\\'a5\\'5c\xa5\\" "\xa4@}", u"\u529F\u529F\u4E00",
     nullptr},
    // A lead byte that something else cuts off stands for nothing known,
    // and takes nothing with it.
    {"LeadCutByControlWordStandsAlone", "{\\rtf1\\ansi\\ansicpg932 \\'83\\par x}", u"\uFFFD|x", nullptr},
    {"DecorativeFacesFallBackToSans",
     "{\\rtf1{\\fonttbl{\\f0\\fdecor Nosuchfont Decorative;}{\\f1\\fdecor\\fcharset0 Algerian;}}"
     "\\f0 a\\f1 b}",
     u"ab",
     [](const TRichTextEngine& e) {
         // The result is the same for an invented name without a charset and for a known
         // decorative face with one.
         EXPECT_EQ(CharAt(e, 0).fontFamilies().toStringList(), QStringList{"Liberation Sans"});
         EXPECT_EQ(CharAt(e, 1).fontFamilies().toStringList(), QStringList{"Liberation Sans"});
     }},
    {"UnicodeSkipsOneByDefault", "{\\rtf1 \\u261?\\u-3913?x}", u"\u0105\uF0B7x", nullptr},
    {"UnicodeWithUc0SkipsNothing", "{\\rtf1\\uc0 \\u321 \\u243 d}", u"\u0141\u00F3d", nullptr},
    {"UnicodeWithUc1SkipsHexFallback", "{\\rtf1\\uc1 \\u261\\'b9 x}", u"\u0105 x", nullptr},
    {"UnicodeSkipCountIsGroupScoped", "{\\rtf1{\\uc2 \\u322\\'b3\\'b3}\\u322?y}", u"\u0142\u0142y",
     nullptr},
    {"SurrogatePair", "{\\rtf1\\uc0 \\u-10179\\u-8704 }", u"\U0001F600", nullptr},
    {"NotRtfIsPlainText", "Zwykły tekst\r\ndruga linia", u"Zwykły tekst|druga linia",
     [](const TRichTextEngine& e) { EXPECT_EQ(e.CharHeight(0), 240); }},
};

// The row names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Reader, Mapping, testing::ValuesIn(kSnippets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Mapping, TextAndFormats)
{
    TRichTextEngine e;
    // The conversion goes by length and leaves the bytes alone, so raw code-page bytes reach the
    // reader unchanged.
    e.LoadFromRtf(QByteArray::fromStdString(GetParam().rtf));
    EXPECT_EQ(Shown(e), QString::fromUtf16(GetParam().text));
    // An empty std::function throws when called, and many rows have none.
    if (GetParam().check)
        GetParam().check(e);
}

TEST(Reader, EmptyParagraphTakesItsMarksHeight)
{
    TRichTextEngine e;
    // The size in force at a \par belongs to that paragraph's mark: the second \par comes after
    // \fs48, so its mark is 480 twips high, and \fs24 then applies to "b" alone.
    e.LoadFromRtf("{\\rtf1 a\\par\\fs48\\par\\fs24 b}");
    // The positions below hold only for this text: "a" at 0, its mark at 1, the empty paragraph's
    // mark at 2 and "b" at 3.
    ASSERT_EQ(Shown(e), "a||b");
    EXPECT_EQ(e.CharHeight(2), 480);   // the mark of the empty paragraph
    EXPECT_EQ(e.CharHeight(3), 240);
}

TEST(Reader, LoadReplacesEverything)
{
    TRichTextEngine e;
    e.LoadFromRtf("{\\rtf1\\fs48 first document\\par second}");
    // The same engine loads again on purpose: neither the old text nor its \fs48 may carry over.
    e.LoadFromRtf("{\\rtf1 x}");
    EXPECT_EQ(Shown(e), "x");
    EXPECT_EQ(e.TextLength(), 1);
    EXPECT_EQ(e.CharHeight(0), 240);
}

TEST(Reader, HeightsPerCharacterAndMark)
{
    TRichTextEngine e;
    e.LoadFromRtf("{\\rtf1 ab\\par\\fs20 c}");
    ASSERT_EQ(e.TextLength(), 4);   // a b | c, then the last mark at 4
    e.SetCharHeight(1, 500);
    EXPECT_EQ(e.CharHeight(0), 240);
    EXPECT_EQ(e.CharHeight(1), 500);
    EXPECT_EQ(e.CharHeight(3), 200);
    // Position 4 equals TextLength() and is still valid, because the last paragraph's mark has a
    // height of its own. Setting it must leave the "c" before it at 200.
    e.SetCharHeight(4, 300);
    EXPECT_EQ(e.CharHeight(4), 300);
    EXPECT_EQ(e.CharHeight(3), 200);
    e.SetCharHeight(99, 700);   // outside: nothing changes
    EXPECT_EQ(e.CharHeight(3), 200);
}

// Walks all blocks in document order, those inside table cells too, so a test sees the paragraphs
// as the document holds them.
QStringList BlockTexts(const TRichTextEngine& e)
{
    QStringList out;
    for (QTextBlock b = e.Document().begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

// A table nested in a cell is read in place: its cells split by tabs, each
// of its rows a paragraph of the outer cell with tab stops at the nested
// cells' edges, and the text written for readers without nested tables
// (\nonesttables) left out.
TEST(Reader, NestedTableRowsEndParagraphs)
{
    TRichTextEngine e;
    // \itap2 marks the nested level. Each \nestcell leaves a tab and \nestrow ends the paragraph,
    // so the nested row reads "a", tab, "b", tab. \itap1 then returns to the outer cell for "c".
    e.LoadFromRtf("{\\rtf1\\trowd\\cellx5000\\pard\\intbl\\itap2 a\\nestcell b\\nestcell"
                  "{\\*\\nesttableprops\\trowd\\cellx2000\\cellx4000\\nestrow}{\\nonesttables x\\par}"
                  "\\pard\\intbl\\itap1 c\\cell\\row\\pard d}");
    // The empty paragraph that a table at the very start follows, the outer
    // cell's two paragraphs, the paragraph after the table.
    EXPECT_EQ(BlockTexts(e), (QStringList{"", "a\tb\t", "c", "d"}));
    // The nested row's tabs stop at its cells' edges.
    const QList<QVariant> tabs = e.Document().begin().next().blockFormat().property(rtfprop::TabStops).toList();
    EXPECT_EQ(tabs, (QList<QVariant>{QPoint(2000, QTextOption::LeftTab), QPoint(4000, QTextOption::LeftTab)}));
}

// A row of more cells than a table keeps columns for: the later cells'
// text goes into the last cell, none of it lost.
TEST(Reader, CellsBeyondTheLimitJoinTheLastCell)
{
    std::string rtf = "{\\rtf1\\trowd";
    // Edges 20 twips apart, rising from 20 to 6000, so that no cell is empty or out of order.
    for (int i = 1; i <= 300; ++i)
        rtf += "\\cellx" + std::to_string(i * 20);
    rtf += "\\intbl";
    for (int i = 0; i < 300; ++i)
        rtf += " x\\cell";
    TRichTextEngine e;
    e.LoadFromRtf(QByteArray::fromStdString(rtf + "\\row}"));
    const auto* table = qobject_cast<QTextTable*>(e.Document().rootFrame()->childFrames().value(0));
    // The cast gives null if the first child frame is no table, and the next line uses the
    // pointer.
    ASSERT_NE(table, nullptr);
    // Holds only while kRtfMaxCells is below 300; a higher limit needs a longer row here.
    EXPECT_EQ(table->columns(), kRtfMaxCells);
    EXPECT_EQ(e.Text().count(QChar(u'x')), 300);
}

// Damaged documents: each loads and prints without a fault, and what can be
// read of it is there.
struct Damaged {
    const char* name;
    // A QByteArray with its own length can hold NUL bytes, which a plain literal would end at.
    QByteArray rtf;
    // Looked for anywhere in the text, since damage may leave other characters around it.
    QString mustContain;
};

void PrintTo(const Damaged& d, std::ostream* os) { *os << d.name; }

class Malformed : public testing::TestWithParam<Damaged> {};

QByteArray Repeat(const char* s, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Most rows break one rule each: missing or surplus braces, numbers too large for an int, data
// lengths past the end. DeepNesting expects "ab" in one piece, so the "x" under 100000 groups must
// not come out between them. UnicodeSkipAcrossGroupEnd keeps its "b" because the five characters
// to skip end with the group.
const Damaged kDamaged[] = {
    {"Truncated", "{\\rtf1 abc{\\b de", "abcde"},
    {"OnlyTheHeader", "{\\rtf", ""},
    {"ExtraClosingBraces", "{\\rtf1 a}}}}} b", "a"},
    {"DeepNesting", "{\\rtf1 a" + Repeat("{", 100000) + "x" + Repeat("}", 100000) + "b}", "ab"},
    {"HugeNumbers", "{\\rtf1\\fs999999999999999999\\li-99999999999\\sl99999999999\\sb9999999999"
                    "\\uc99999999 a\\u9999999999 b\\picscalex0}", "a"},
    {"CutEscapes", "{\\rtf1 a\\'", "a"},
    {"BadHex", "{\\rtf1 a\\'zzb}", "azzb"},
    {"BinaryPastTheEnd", "{\\rtf1 a\\bin999999999 b}", "a"},
    {"ManyTabStops", "{\\rtf1" + Repeat("\\tx100", 5000) + " a\\tab b}", "a\tb"},
    {"ColourIndexOutOfRange", "{\\rtf1{\\colortbl;\\red999\\green-5;}\\cf999999\\cb70000 a}", "a"},
    {"FontTableWithoutEnd", "{\\rtf1{\\fonttbl{\\f0\\fcharset238 Arial", ""},
    {"DamagedPictures", "{\\rtf1 a{\\pict\\pngblip 89504e47}{\\pict\\dibitmap0 28000000ffff}"
                        "{\\pict\\wmetafile8\\picw100\\pich100 0100090000}{\\pict\\emfblip 01}"
                        "{\\pict\\wbitmap0\\picw99999\\pich99999 00}b}", "ab"},
    {"LongControlWord", "{\\rtf1\\" + Repeat("x", 100000) + " a}", "a"},
    {"NulAndControlBytes", QByteArray("{\\rtf1 a\0\x01\x7f b}", 13), "a"},
    {"UnicodeSkipAcrossGroupEnd", "{\\rtf1\\uc5 {\\u261}b}", "\u0105b"},
    {"LeadByteAtTheEnd", "{\\rtf1\\ansicpg932 a\x83", "a"},
    {"RawLeadBeforeTheLastBrace", "{\\rtf1\\ansicpg932 a\x83}", "a"},
    {"CellsAndRowsWithoutTable", "{\\rtf1 a\\cell\\cell\\row\\row\\cellx-99999\\cellx5\\row b\\cell}", "a"},
    {"ManyCellsInARow", "{\\rtf1\\trowd" + Repeat("\\cellx100", 200) + "\\intbl" + Repeat(" x\\cell", 300) + "\\row}",
     "x"},
    {"BordersWithoutCell", "{\\rtf1\\brdrs\\brdrw99999\\clbrdrt\\brdrw-5\\brdrs\\cellx100\\intbl a\\cell\\row}", "a"},
};

INSTANTIATE_TEST_SUITE_P(Reader, Malformed, testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Malformed, LoadsAndPrints)
{
    TRichTextEngine e;
    e.LoadFromRtf(GetParam().rtf);
    // Not fatal, so the document is still printed when its text is wrong.
    EXPECT_TRUE(e.Text().contains(GetParam().mustContain)) << e.Text().toStdString();
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // At 96 dots per inch a pixel is 15 twips, so 3000 twips are the image's 200 pixels. No pixel
    // is checked; drawing only has to finish.
    e.Render(p, TwipsRect{0, 0, 3000, 3000}, 96, 96);
}

// Every prefix of a real document loads into a prefix of its text (but for
// the last character, which a number cut short may have changed).
TEST(Reader, TruncationsOfARealDocument)
{
    QFile f(QStringLiteral(SLD_SOURCE_DIR "/samples/rtf/formats.rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray full = f.readAll();
    TRichTextEngine e;
    e.LoadFromRtf(full);
    // A cut may fall just after a \par and leave empty paragraphs at the end, so closing marks are
    // taken off before comparing.
    const auto trimmed = [](QString s) {
        while (s.endsWith(QChar::ParagraphSeparator))
            s.chop(1);
        return s;
    };
    const QString whole = e.Text();
    // Makes sure the sample gave real text; against a nearly empty one the comparisons below would
    // prove little.
    ASSERT_GT(whole.size(), 100);
    QImage img(300, 300, QImage::Format_RGB32);
    // Cuts at every seventh byte, starting with an empty document, to keep the number of loads
    // down while still landing inside control words, numbers and groups.
    for (qsizetype n = 0; n < full.size(); n += 7) {
        e.LoadFromRtf(full.left(n));
        QString read = trimmed(e.Text());
        read.chop(1);
        ASSERT_TRUE(whole.startsWith(read)) << "cut at " << n << ": " << e.Text().toStdString();
        QPainter p(&img);
        // The image is never cleared or looked at; 4000 twips are about 267 pixels and fit its
        // 300.
        e.Render(p, TwipsRect{0, 0, 4000, 4000}, 96, 96);
    }
}

} // namespace
