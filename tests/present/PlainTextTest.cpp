// Plain text: alignment, breaking, clipping, the transparent background and
// the code page helpers.
#include "ImageCompare.h"
#include "present/PlainText.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace sld;

constexpr QRgb kGrey = 0xff808080;

// The bounding box of every pixel that is not the background colour.
QRect InkBox(const QImage& img, QRgb background)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

struct Drawn {
    QImage img;
    QRect ink;
};

// Draws text into rect on a grey 300 x 200 surface at 96 dpi in Liberation
// Sans (Arial) 12 pt.
Drawn Draw(const std::u16string& text, TPixelRect rect, bool center, bool right,
           int codePage = 0, TTextPath path = TTextPath::Unicode)
{
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(kGrey);
    TCanvasFont font{"Arial", 12, DEFAULT_CHARSET};
    {
        QPainter p(&img);
        TCanvas canvas{p, font, 96};
        DrawWideText(canvas, rect, text, center, right, codePage, path);
    }
    return {img, InkBox(img, kGrey)};
}

const TPixelRect kBox{20, 10, 280, 190};

TEST(DrawWideText, AlignsLeftCentreAndRight)
{
    const Drawn left = Draw(u"Zażółć", kBox, false, false);
    const Drawn centre = Draw(u"Zażółć", kBox, true, false);
    const Drawn right = Draw(u"Zażółć", kBox, false, true);
    const Drawn both = Draw(u"Zażółć", kBox, true, true); // Center wins
    ASSERT_FALSE(left.ink.isEmpty());
    EXPECT_LE(left.ink.left() - kBox.Left, 2);
    EXPECT_LE(kBox.Right - (right.ink.right() + 1), 2);
    const int mid = (kBox.Left + kBox.Right) / 2;
    EXPECT_LE(std::abs((centre.ink.left() + centre.ink.right() + 1) / 2 - mid), 2);
    EXPECT_EQ(both.ink, centre.ink);
    // Every line starts at the top of the rectangle.
    EXPECT_LE(left.ink.top() - kBox.Top, 6);
    EXPECT_EQ(left.ink.width(), right.ink.width());
}

TEST(DrawWideText, BreaksAtSpacesAndAtLineBreaks)
{
    const Drawn one = Draw(u"abc", kBox, false, false);
    const Drawn broken = Draw(u"abc\r\nabc\nabc", kBox, false, false);
    const Drawn wrapped = Draw(u"abc abc abc", {20, 10, 60, 190}, false, false);
    // Three lines at the font's line height each, one below the other.
    EXPECT_GE(broken.ink.height(), 2 * one.ink.height() + 20);
    EXPECT_EQ(wrapped.ink.height(), broken.ink.height());
    EXPECT_EQ(wrapped.ink.width(), one.ink.width());
}

TEST(DrawWideText, WideWordIsCutAtTheEdgeAndNothingLeavesTheRectangle)
{
    const TPixelRect narrow{20, 10, 50, 30};
    const Drawn d = Draw(u"Bardzodługiesłowo drugie trzecie czwarte", narrow, false, false);
    ASSERT_FALSE(d.ink.isEmpty());
    EXPECT_GE(d.ink.left(), narrow.Left);
    EXPECT_GE(d.ink.top(), narrow.Top);
    EXPECT_EQ(d.ink.right() + 1, narrow.Right); // the word is cut, not wrapped
    EXPECT_LE(d.ink.bottom() + 1, narrow.Bottom);
}

TEST(DrawWideText, TransparentBackgroundAndEmptyText)
{
    const Drawn d = Draw(u"Ąę", kBox, false, false);
    // Only glyph pixels changed: there is more grey than the ink box hides.
    EXPECT_GT(sldtest::countColour(d.img, d.ink, kGrey), 0);
    EXPECT_EQ(sldtest::countColour(d.img, d.img.rect(), 0xffffffff), 0);
    EXPECT_TRUE(Draw(u"", kBox, false, false).ink.isEmpty());
}

TEST(DrawWideText, AmpersandIsDrawnAsItIs)
{
    const Drawn one = Draw(u"&", kBox, false, false);
    const Drawn two = Draw(u"&&", kBox, false, false);
    ASSERT_FALSE(one.ink.isEmpty());
    EXPECT_GT(two.ink.width(), one.ink.width() + one.ink.width() / 2);
}

TEST(DrawWideText, CodePage1250SetsTheEastEuropeanCharset)
{
    QImage img(10, 10, QImage::Format_RGB32);
    TCanvasFont font;
    QPainter p(&img);
    TCanvas canvas{p, font, 96};
    DrawWideText(canvas, {0, 0, 10, 10}, u"a", false, false, 1250);
    EXPECT_EQ(font.Charset, 238);
    DrawWideText(canvas, {0, 0, 10, 10}, u"a", false, false, 0);
    EXPECT_EQ(font.Charset, DEFAULT_CHARSET);
}

TEST(DrawWideText, AnsiPathDrawsTheSameAsUnicodeForItsCodePage)
{
    const Drawn uni = Draw(u"Zażółć gęślą jaźń", kBox, false, false, 1250);
    const Drawn ansi = Draw(u"Zażółć gęślą jaźń", kBox, false, false, 1250, TTextPath::Ansi);
    EXPECT_TRUE(sldtest::imagesMatch(ansi.img, uni.img, {0, 0}, "ansi-path-1250"));
    // A code page that cannot be converted draws nothing on the 8-bit path.
    EXPECT_TRUE(Draw(u"abc", kBox, false, false, 77777, TTextPath::Ansi).ink.isEmpty());
}

TEST(WideToAnsi, ConvertsToTheCodePage)
{
    EXPECT_EQ(WideToAnsi(u"zażółć", 1250), "za\xBF\xF3\xB3\xE6");
    EXPECT_EQ(WideToAnsi(u"zażółć", 0), "zażółć"); // the ANSI code page is UTF-8
    EXPECT_EQ(WideToAnsi(u"zażółć", 3), "zażółć");
    EXPECT_EQ(WideToAnsi(u"abc", 77777), "");
}

struct CharsetRow {
    int codePage;
    int charset;
};

TEST(CharsetOfCodePage, FollowsTheWindowsTable)
{
    const CharsetRow rows[] = {{1250, 238}, {1251, 204}, {1252, 0},   {1253, 161}, {1254, 162},
                               {1255, 177}, {1256, 178}, {1257, 186}, {1258, 163}, {874, 222},
                               {932, 128},  {936, 134},  {949, 129},  {950, 136},  {1361, 130},
                               {0, 1},      {3, 1},      {65001, 1},  {437, 1}};
    for (const CharsetRow& r : rows)
        EXPECT_EQ(CharsetOfCodePage(r.codePage), r.charset) << "code page " << r.codePage;
}

} // namespace
