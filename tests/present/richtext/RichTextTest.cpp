// PrepareRichText's scaling to the screen and DrawRichText's rectangle:
// the twips conversion, the 100-twip inset, the one-page cut and the
// transparent background, checked on the pixels drawn.
#include "present/RichText.h"

#include "ImageCompare.h"

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <vector>

using namespace sld;
using sldtest::countColour;

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 160, 0);

// Text on a red highlight: the highlight fills each line's box exactly, so
// the boxes drawn can be found on the pixels.
std::string Highlighted(const std::string& body, const std::string& para = "")
{
    return "{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}"
           "\\pard" + para + "\\f0\\fs24\\highlight1 " + body + "}";
}

// Rows of img holding red, as [first, last] bands.
std::vector<std::pair<int, int>> RedBands(const QImage& img)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < img.height(); ++y) {
        const bool red = countColour(img, QRect(0, y, img.width(), 1), kRed, 0) > 0;
        if (red && (bands.empty() || bands.back().second != y - 1))
            bands.push_back({y, y});
        else if (red)
            bands.back().second = y;
    }
    return bands;
}

QRect RedBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == kRed)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage Draw(TRichTextEngine& e, const TPixelRect& r, QSize size, int dpi, QRgb fill = qRgb(255, 255, 255))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(fill);
    QPainter p(&img);
    DrawRichText(e, p, r, dpi, dpi);
    return img;
}

struct Scaling {
    const char* name;
    int pixelsPerInch;
    int first, second;   // heights of the 12-point and the 10-point run
};

void PrintTo(const Scaling& s, std::ostream* os) { *os << s.name; }

class ScreenScaling : public testing::TestWithParam<Scaling> {};

const Scaling kScalings[] = {
    {"At96NothingChanges", 96, 240, 200},
    {"At120AQuarterMore", 120, 300, 250},
    {"At144HalfMore", 144, 360, 300},
    {"At72RoundsToNearest", 72, 180, 150},
};

INSTANTIATE_TEST_SUITE_P(Prepare, ScreenScaling, testing::ValuesIn(kScalings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ScreenScaling, EachRunFromItsOwnHeight)
{
    TRichTextEngine e;
    PrepareRichText(e, "{\\rtf1\\fs24 twelve \\fs20 ten\\par\\fs24 next}", GetParam().pixelsPerInch);
    EXPECT_EQ(e.CharHeight(0), GetParam().first);
    EXPECT_EQ(e.CharHeight(7), GetParam().second);
    EXPECT_EQ(e.CharHeight(11), GetParam().first);   // next paragraph
    // The result stays in runs: one per size, not one per character.
    const QTextBlock b = e.Document().begin();
    int runs = 0;
    for (auto it = b.begin(); !it.atEnd(); ++it)
        ++runs;
    EXPECT_EQ(runs, 2);
}

TEST(Prepare, OddHeightsRoundAsMulDiv)
{
    TRichTextEngine e;
    PrepareRichText(e, "{\\rtf1\\fs21 a\\fs23 b}", 120);
    EXPECT_EQ(e.CharHeight(0), 263);   // 210 * 120 / 96 = 262.5
    EXPECT_EQ(e.CharHeight(1), 288);   // 230 * 1.25 = 287.5
}

// Scaling once per run must leave the document as scaling each character
// from its own height does: the same height at every position, paragraph
// marks included, the same runs and the same pixels.
struct RunScaling {
    const char* name;
    const char* rtf;
};

void PrintTo(const RunScaling& s, std::ostream* os) { *os << s.name; }

class ScaleByRuns : public testing::TestWithParam<RunScaling> {};

const RunScaling kRunScalings[] = {
    {"MixedRunsAndParagraphs", "{\\rtf1\\fs24 twelve \\fs20 ten\\par\\fs31 odd\\b bold\\par\\par\\fs16 last}"},
    {"NoSizeGiven", "{\\rtf1 plain text\\par second}"},
    {"EmptyParagraphsOfTheirOwnSize", "{\\rtf1\\fs40\\par\\fs12\\par\\fs24 x}"},
    {"Picture", "{\\rtf1\\fs22 a{\\pict\\wbitmap0\\picw2\\pich2\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes8 "
                "ff000000ff000000ff000000ff000000} b}"},
    {"Empty", "{\\rtf1 }"},
};

INSTANTIATE_TEST_SUITE_P(Prepare, ScaleByRuns, testing::ValuesIn(kRunScalings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ScaleByRuns, SameAsOneCharacterAtATime)
{
    for (const int dpi : {96, 120, 72}) {
        TRichTextEngine byChar, byRun;
        byChar.LoadFromRtf(GetParam().rtf);
        byRun.LoadFromRtf(GetParam().rtf);
        for (int i = 0; i <= byChar.TextLength(); ++i)
            byChar.SetCharHeight(i, MulDiv(byChar.CharHeight(i), dpi, 96));
        byRun.ScaleCharHeights(dpi, 96);
        ASSERT_EQ(byRun.TextLength(), byChar.TextLength());
        for (int i = 0; i <= byChar.TextLength(); ++i)
            ASSERT_EQ(byRun.CharHeight(i), byChar.CharHeight(i)) << "position " << i << " at " << dpi;
        for (QTextBlock a = byChar.Document().begin(), b = byRun.Document().begin(); a.isValid();
             a = a.next(), b = b.next()) {
            ASSERT_TRUE(b.isValid());
            EXPECT_EQ(b.charFormat().fontPointSize(), a.charFormat().fontPointSize());
            auto ia = a.begin(), ib = b.begin();
            for (; !ia.atEnd() && !ib.atEnd(); ++ia, ++ib) {
                EXPECT_EQ(ib.fragment().length(), ia.fragment().length());
                EXPECT_EQ(ib.fragment().charFormat().fontPointSize(), ia.fragment().charFormat().fontPointSize());
            }
            EXPECT_TRUE(ia.atEnd() && ib.atEnd()) << "a different number of runs at " << dpi;
        }
        const TPixelRect r{10, 10, 390, 190};
        EXPECT_TRUE(sldtest::imagesMatch(Draw(byRun, r, {400, 200}, dpi), Draw(byChar, r, {400, 200}, dpi), {0, 0},
                                         QString("scale-by-runs-%1-%2").arg(GetParam().name).arg(dpi)));
    }
}

TEST(Draw, LayoutRectangleIsInsetByHundredTwips)
{
    // R (50, 40)-(350, 200) at 96 dpi: twips 750, 600, 5250, 3000; inset by
    // 100 gives 850, 700, 5150, 2900, which are pixels 56.7, 46.7, 343.3, 193.3.
    const TwipsRect t = RichTextLayoutRect(TPixelRect{50, 40, 350, 200}, 96, 96);
    EXPECT_EQ(t.left, 850);
    EXPECT_EQ(t.top, 700);
    EXPECT_EQ(t.right, 5150);
    EXPECT_EQ(t.bottom, 2900);

    TRichTextEngine e;
    PrepareRichText(e, Highlighted("Left"), 96);
    QRect box = RedBox(Draw(e, TPixelRect{50, 40, 350, 200}, QSize(400, 240), 96));
    EXPECT_EQ(box.left(), 57);
    EXPECT_EQ(box.top(), 47);

    PrepareRichText(e, Highlighted("Right", "\\qr"), 96);
    box = RedBox(Draw(e, TPixelRect{50, 40, 350, 200}, QSize(400, 240), 96));
    EXPECT_NEAR(box.right(), 342, 1);
}

TEST(Draw, TwipsFollowTheCanvasResolution)
{
    // At 120 dpi the same R is 600, 480 twips; inset 700, 580: pixels 58.3, 48.3.
    TRichTextEngine e;
    PrepareRichText(e, Highlighted("x"), 120);
    const QRect box = RedBox(Draw(e, TPixelRect{50, 40, 350, 200}, QSize(400, 240), 120));
    EXPECT_EQ(box.left(), 58);
    EXPECT_EQ(box.top(), 48);
}

TEST(Draw, OnlyWholeLinesInsideTheRectangle)
{
    std::string body;
    for (int i = 0; i < 12; ++i)
        body += "Line " + std::to_string(i) + "\\par ";
    TRichTextEngine e;
    PrepareRichText(e, Highlighted(body, "\\sa60"), 96);   // gaps between the boxes

    // Where each line's box lies when everything fits.
    const auto all = RedBands(Draw(e, TPixelRect{0, 0, 300, 600}, QSize(300, 600), 96));
    ASSERT_EQ(all.size(), 12u);

    // A rectangle whose layout bottom (px 7 + 100) cuts through a line.
    const TPixelRect r{0, 0, 300, 114};   // layout rectangle 7..107 px
    const int layoutBottom = 107;
    std::size_t fit = 0;
    while (fit < all.size() && all[fit].second < layoutBottom)
        ++fit;
    ASSERT_GT(fit, 1u);
    ASSERT_LT(fit, all.size());
    ASSERT_GT(all[fit].first, 0);
    ASSERT_LE(all[fit].first, layoutBottom);   // this line straddles the bottom

    const QImage cut = Draw(e, r, QSize(300, 600), 96);
    const auto drawn = RedBands(cut);
    ASSERT_EQ(drawn.size(), fit);
    EXPECT_EQ(drawn.back(), all[fit - 1]);   // the last whole line is drawn whole
    EXPECT_EQ(countColour(cut, QRect(0, layoutBottom, 300, 600 - layoutBottom), kRed, 0), 0);
}

TEST(Draw, NothingWhenEvenTheFirstLineDoesNotFit)
{
    TRichTextEngine e;
    PrepareRichText(e, Highlighted("tall"), 96);
    const QImage img = Draw(e, TPixelRect{0, 0, 300, 25}, QSize(300, 60), 96);   // 11 px of layout
    EXPECT_EQ(countColour(img, img.rect(), kRed, 0), 0);
}

TEST(Draw, NothingOutsideTheLayoutRectangle)
{
    // One word far wider than the rectangle, and a picture-free long line.
    TRichTextEngine e;
    PrepareRichText(e, Highlighted(std::string(200, 'W')), 96);
    const TPixelRect r{20, 20, 220, 220};   // layout 26.7..213.3 px
    const QImage img = Draw(e, r, QSize(260, 260), 96);
    const QRect box = RedBox(img);
    ASSERT_FALSE(box.isNull());
    EXPECT_GE(box.left(), 26);
    EXPECT_LE(box.right(), 213);
    EXPECT_GE(box.top(), 26);
    EXPECT_LE(box.bottom(), 213);
}

TEST(Draw, BackgroundStaysTransparent)
{
    TRichTextEngine e;
    PrepareRichText(e, "{\\rtf1\\fs48 Przezroczyste t\\'b3o}", 96);
    const QImage img = Draw(e, TPixelRect{0, 0, 400, 100}, QSize(400, 100), 96, kGreen);
    const int green = countColour(img, img.rect(), kGreen, 0);
    const int dark = countColour(img, img.rect(), qRgb(0, 0, 0), 80);
    EXPECT_GT(dark, 200);                            // the glyphs are there, in black
    EXPECT_GT(green, img.width() * img.height() * 8 / 10);   // and the rest is the slide
    EXPECT_EQ(countColour(img, QRect(0, 60, 400, 40), kGreen, 0), 400 * 40);
}

TEST(Draw, EmptyDocumentDrawsNothingAndPainterIsGivenBack)
{
    TRichTextEngine e;
    PrepareRichText(e, "{\\rtf1 }", 96);
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(kGreen);
    QPainter p(&img);
    DrawRichText(e, p, TPixelRect{0, 0, 100, 100}, 96, 96);
    EXPECT_EQ(countColour(img, img.rect(), kGreen, 0), 100 * 100);

    PrepareRichText(e, "{\\rtf1 text}", 96);
    p.translate(5, 7);
    p.setClipRect(QRect(0, 0, 50, 50));
    DrawRichText(e, p, TPixelRect{0, 0, 100, 100}, 96, 96);
    EXPECT_EQ(p.transform(), QTransform::fromTranslate(5, 7));
    EXPECT_TRUE(p.hasClipping());
    EXPECT_EQ(p.brush().style(), Qt::NoBrush);
}

} // namespace
