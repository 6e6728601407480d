/*
 * DrawTextCalc and DrawTextDraw are held against Qt's own measuring and drawing. Expected sizes
 * come from QFontMetrics while the test runs, and expected pictures from lines painted directly
 * with QPainter, so no font measurements are written into the tests. Layout cases sit in a table;
 * drawing tests mostly paint the text once through Drawn and once by hand and compare the two
 * images, while the last ones count pixels. Both sides must use TestFont, or their metrics would
 * differ.
 */
#include "platform/drawtext/DrawText.h"

#include "ImageCompare.h"

#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

using namespace sld;

// QRect belongs to the global namespace, and GoogleTest looks for PrintTo there; inside the
// unnamed namespace below it would not be found.
void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

QFont TestFont()
{
    // The size is in pixels, not points, so the metrics do not depend on the screen's resolution.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(16);
    return f;
}

QImage White(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Pixels that are not the background colour inside `r`.
int Ink(const QImage& img, const QRect& r, QRgb background = qRgb(255, 255, 255))
{
    // Without this cut, any part of the rectangle beyond the image would add to the area and be
    // counted as ink.
    const QRect c = r.intersected(img.rect());
    return c.width() * c.height() - sldtest::countColour(img, c, background);
}

struct CalcCase {
    const char* Name;
    QString Text;
    // The width: that of WidthOf (measured when the test runs) plus Plus.
    const char* WidthOf;
    // With an empty WidthOf this is the whole width. "alpha beta" with 2 gives a width that holds
    // those two words and 2 pixels more, so the next word has to wrap.
    int Plus;
    unsigned Flags;
    // The expected lines as shown; each is measured with the font's metrics.
    QStringList Lines;
    bool TabLine = false;   // the single expected line is "a" TAB "b"
};

void PrintTo(const CalcCase& c, std::ostream* os) { *os << c.Name; }

class DrawTextCalcTest : public testing::TestWithParam<CalcCase> {};

TEST_P(DrawTextCalcTest, GivesWidestLineAndTotalHeight)
{
    const CalcCase& c = GetParam();
    const QFont font = TestFont();
    const QFontMetrics fm(font);
    int width = 0;
    for (const QString& line : c.Lines)
        width = std::max(width, fm.horizontalAdvance(line));
    // The tab case replaces the width from the loop: "b" starts at the stop, eight average widths
    // from the left, however wide "a" is.
    if (c.TabLine)
        width = 8 * fm.averageCharWidth() + fm.horizontalAdvance(QStringLiteral("b"));
    // DT_CALCRECT is added here for every case, so the table lists only the flags that differ.
    const QRect r = DrawTextCalc(font, c.Text, fm.horizontalAdvance(QString::fromUtf8(c.WidthOf)) + c.Plus, c.Flags | DT_CALCRECT);
    // The number of lines alone sets the height. Empty multi-line text has no lines and height 0,
    // while empty single-line text has one empty line and so a full line's height at width 0.
    EXPECT_EQ(r, QRect(0, 0, width, int(c.Lines.size()) * fm.height()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawTextCalcTest,
    testing::Values(
        CalcCase{"FitsOnOneLine", "alpha beta", "", 1000, DT_WORDBREAK, {"alpha beta"}},
        CalcCase{"WrapsAtLastSpaceBeforeEdge", "alpha beta gamma", "alpha beta", 2,
                 DT_WORDBREAK, {"alpha beta", "gamma"}},
        CalcCase{"SwallowsSpacesAtTheBreak", "alpha    beta", "alpha", 1, DT_WORDBREAK,
                 {"alpha", "beta"}},
        CalcCase{"LongWordNotSplit", "a incomprehensibilities b", "incompre", 0, DT_WORDBREAK,
                 {"a", "incomprehensibilities", "b"}},
        CalcCase{"CrLfCrAndLfBreak", "one\r\ntwo\rthree\nfour", "", 1000, DT_WORDBREAK,
                 {"one", "two", "three", "four"}},
        CalcCase{"EmptyLineBetweenBreaks", "one\n\ntwo", "", 1000, DT_WORDBREAK, {"one", "", "two"}},
        CalcCase{"BreaksWithoutWordBreak", "one two\nthree", "", 5, 0, {"one two", "three"}},
        CalcCase{"TabToEightAverageWidths", "a\tb", "", 1000, DT_WORDBREAK | DT_EXPANDTABS,
                 {"a\tb"}, true},
        CalcCase{"SingleLineIgnoresWidth", "Tak dla Wszystkich", "", 0, DT_SINGLELINE,
                 {"Tak dla Wszystkich"}},
        CalcCase{"PrefixTakenOut", "N&ie dla &&", "", 0, DT_SINGLELINE, {"Nie dla &"}},
        CalcCase{"NoPrefixKeepsAmpersand", "N&ie", "", 0, DT_SINGLELINE | DT_NOPREFIX, {"N&ie"}},
        CalcCase{"EmptyMultiLine", "", "", 100, DT_WORDBREAK, {}},
        CalcCase{"EmptySingleLine", "", "", 100, DT_SINGLELINE, {""}}),
    [](const testing::TestParamInfo<CalcCase>& i) { return std::string(i.param.Name); });

// The reference: each line drawn by Qt at the place DrawText puts it.
QImage Reference(const QSize& size, const QRect& rect, const QStringList& lines, unsigned align)
{
    QImage img = White(size.width(), size.height());
    QPainter p(&img);
    p.setFont(TestFont());
    // Lines that pass the rectangle are cut here too, as DrawTextDraw does.
    p.setClipRect(rect);
    const QFontMetrics fm = p.fontMetrics();
    int y = rect.top();
    for (const QString& line : lines) {
        const int w = fm.horizontalAdvance(line);
        int x = rect.left();
        if (align == DT_CENTER)
            x += (rect.width() - w) / 2;
        else if (align == DT_RIGHT)
            x += rect.width() - w;
        // QPainter places text by its baseline, so the ascent is added to the top of the line.
        p.drawText(QPoint(x, y + fm.ascent()), line);
        y += fm.height();
    }
    return img;
}

// Unlike Reference, this sets no clip on the painter, so any cutting at the rectangle is the work
// of DrawTextDraw itself.
QImage Drawn(const QSize& size, const QRect& rect, const QString& text, unsigned flags)
{
    QImage img = White(size.width(), size.height());
    QPainter p(&img);
    p.setFont(TestFont());
    DrawTextDraw(p, rect, text, flags);
    return img;
}

struct AlignCase {
    const char* Name;
    unsigned Align;
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.Name; }

class DrawTextAlignTest : public testing::TestWithParam<AlignCase> {};

TEST_P(DrawTextAlignTest, EachLinePlacedByAlignment)
{
    const unsigned align = GetParam().Align;
    const QSize size(220, 80);
    const QRect rect(10, 5, 200, 70);
    const QString text = QStringLiteral("Slajd pierwszy i drugi, ostatni");
    const QFontMetrics fm(TestFont());
    // 200 px hold "Slajd pierwszy i drugi," but not the whole line.
    ASSERT_LE(fm.horizontalAdvance(QStringLiteral("Slajd pierwszy i drugi,")), 200);
    // The two checks together force the break in front of "ostatni". If another font stood in with
    // different widths, the test would stop here with the reason instead of at an image that does
    // not match.
    ASSERT_GT(fm.horizontalAdvance(text), 200);
    EXPECT_TRUE(sldtest::imagesMatch(
        Drawn(size, rect, text, align | DT_WORDBREAK | DT_NOPREFIX),
        Reference(size, rect, {QStringLiteral("Slajd pierwszy i drugi,"), QStringLiteral("ostatni")},
                  align),
        {0, 0}, QStringLiteral("drawtext-align-%1").arg(align)));
}

INSTANTIATE_TEST_SUITE_P(Alignments, DrawTextAlignTest,
                         testing::Values(AlignCase{"Left", DT_LEFT}, AlignCase{"Center", DT_CENTER},
                                         AlignCase{"Right", DT_RIGHT}),
                         [](const testing::TestParamInfo<AlignCase>& i) {
                             return std::string(i.param.Name);
                         });

TEST(DrawTextDraw, AmpersandDrawnAsItIsWithNoPrefix)
{
    const QRect rect(0, 0, 120, 30);
    EXPECT_TRUE(sldtest::imagesMatch(Drawn({120, 30}, rect, QStringLiteral("A&B"), DT_NOPREFIX),
                                     Reference({120, 30}, rect, {QStringLiteral("A&B")}, DT_LEFT),
                                     {0, 0}, QStringLiteral("drawtext-noprefix")));
}

TEST(DrawTextDraw, PrefixUnderlinesTheMarkedCharacter)
{
    const QRect rect(0, 0, 120, 30);
    // The ampersand must take no room: the expected picture is plain "Tak" with a bar below the
    // "T", as wide as that letter's advance.
    QImage expected = Reference({120, 30}, rect, {QStringLiteral("Tak")}, DT_LEFT);
    {
        // The inner block ends this painter before the image is compared. The bar is at least 1
        // pixel high, even if the font reports a thinner line.
        QPainter p(&expected);
        const QFontMetrics fm(TestFont());
        p.fillRect(QRect(0, fm.ascent() + fm.underlinePos(), fm.horizontalAdvance(QStringLiteral("T")),
                         std::max(1, fm.lineWidth())),
                   Qt::black);
    }
    EXPECT_TRUE(sldtest::imagesMatch(Drawn({120, 30}, rect, QStringLiteral("&Tak"), DT_SINGLELINE),
                                     expected, {0, 0}, QStringLiteral("drawtext-prefix")));
}

TEST(DrawTextDraw, TabDrawsTheNextPartAtTheTabStop)
{
    const QRect rect(0, 0, 300, 30);
    const QFontMetrics fm(TestFont());
    QImage expected = White(300, 30);
    {
        QPainter p(&expected);
        p.setFont(TestFont());
        p.drawText(QPoint(0, fm.ascent()), QStringLiteral("ab"));
        // The stop is counted from the start of the line, not from the end of "ab", so the width
        // of "ab" plays no part in where "cd" begins.
        p.drawText(QPoint(8 * fm.averageCharWidth(), fm.ascent()), QStringLiteral("cd"));
    }
    EXPECT_TRUE(sldtest::imagesMatch(
        Drawn({300, 30}, rect, QStringLiteral("ab\tcd"), DT_WORDBREAK | DT_EXPANDTABS), expected,
        {0, 0}, QStringLiteral("drawtext-tab")));
}

TEST(DrawTextDraw, NothingOutsideTheRectangle)
{
    // Five lines into a rectangle that holds two and a half; the long word
    // passes the right edge.
    const QFontMetrics fm(TestFont());
    // With a line height of 18 this is 45 pixels: two full lines and 9 pixels of the third.
    const QRect rect(20, 10, 60, fm.height() * 5 / 2);
    const QImage img = Drawn({200, 200}, rect,
                             QStringLiteral("Wwwwwwwwwwwwwwwwww\nb\nc\nd\ne"), DT_WORDBREAK);
    EXPECT_GT(Ink(img, rect), 0);
    // Equal counts for the whole image and for the rectangle mean no ink lies outside. The check
    // before it rules out an empty drawing, which would also give equal counts.
    EXPECT_EQ(Ink(img, img.rect()), Ink(img, rect));
    // The third line is cut through: its upper part shows.
    EXPECT_GT(Ink(img, QRect(rect.left(), rect.top() + 2 * fm.height(), rect.width(),
                             rect.height() - 2 * fm.height())),
              0);
    // The long word reaches the right edge.
    EXPECT_GT(Ink(img, QRect(rect.right() - 3, rect.top(), 4, fm.height())), 0);
}

TEST(DrawTextDraw, OnlyGlyphsPaintedAndPainterStateKept)
{
    QImage img(100, 30, QImage::Format_RGB32);
    // Red differs from both the black text and the painter's white background. Any white pixel
    // afterwards would mean that the text background was filled in, although the painter asks for
    // opaque mode.
    img.fill(Qt::red);
    QPainter p(&img);
    p.setFont(TestFont());
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    DrawTextDraw(p, QRect(0, 0, 100, 30), QStringLiteral("ab"), 0);
    // The caller's painter must come back as it was: a clip left behind would cut later drawing,
    // and the background mode has to be opaque again.
    EXPECT_FALSE(p.hasClipping());
    EXPECT_EQ(p.backgroundMode(), Qt::OpaqueMode);
    // Painting is ended before the pixels are counted.
    p.end();
    EXPECT_EQ(sldtest::countColour(img, img.rect(), qRgb(255, 255, 255)), 0);
    EXPECT_GT(Ink(img, img.rect(), qRgb(255, 0, 0)), 0);
}

} // namespace
