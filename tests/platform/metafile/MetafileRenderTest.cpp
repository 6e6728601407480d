// Playing metafile records: each fixture rendered and compared with the
// picture GDI draws for it, text placed by its alignment and font height,
// and playback that meets a bad or unknown record.

#include "MetafileFixtures.h"
#include "RenderHelpers.h"
#include "ImageCompare.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace mftest;

namespace {

// Inside this namespace the plain name Render now means this class, which hides the helper
// function in mftest. That is why the tests below write mftest::Render when they want a picture.
class Render : public testing::TestWithParam<RenderCase> {};

TEST_P(Render, MatchesTheExpectedPixels)
{
    const RenderCase& c = GetParam();
    const QImage actual = mftest::Render(c.bytes, c.size);
    // The reference canvas has the same size as the render and starts white, because the case's
    // callback only adds its drawing on top. Pixels that neither side touches must therefore
    // compare as white.
    QImage expected(c.size, QImage::Format_RGB32);
    expected.fill(Qt::white);
    c.expected(expected);
    EXPECT_TRUE(sldtest::imagesMatch(actual, expected, {c.channel, c.badFraction},
                                     QString::fromStdString("metafile-" + c.name)));
}

INSTANTIATE_TEST_SUITE_P(Metafile, Render, testing::ValuesIn(RenderCases()),
                         [](const auto& info) { return info.param.name; });

TEST(MetafileRender, StretchesIntoAnOffsetDestination)
{
    // The clip fixture drawn into (50, 20, 200 x 100): x doubles, y stays.
    const auto cases = RenderCases();
    // The fixture is looked up by name, so reordering the cases does no harm, while renaming it
    // stops the test at the assertion below, before the iterator is dereferenced.
    const auto it = std::find_if(cases.begin(), cases.end(),
                                 [](const RenderCase& c) { return c.name == "emf_clip_rect"; });
    ASSERT_NE(it, cases.end());
    const QImage img = mftest::Render(it->bytes, QSize(300, 150), QRect(50, 20, 200, 100));
    // In the fixture's own 100 x 100 space the clip runs from (20, 20) and is 30 x 30. Doubling x
    // gives an offset of 40 and a width of 60, y keeps 20 and 30, and the destination's corner is
    // added last.
    EXPECT_EQ(InkBox(img), QRect(50 + 40, 20 + 20, 60, 30));
}

// ---- text -----------------------------------------------------------------

struct TextCase {
    const char* name;
    int align;        // TA_ bits
    // Negative values give the em size directly; positive ones give the cell height, ascent plus
    // descent, and so yield a smaller em.
    int height;       // lfHeight in logical units
    bool emf;
};

// Google Test finds this overload through the parameter's type and prints the case name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextPlacement : public testing::TestWithParam<TextCase> {};

TEST_P(TextPlacement, InkSitsWhereAlignmentAndHeightPutIt)
{
    const TextCase& c = GetParam();
    const int x = 100, y = 50;
    std::string bytes;
    if (c.emf) {
        // The frame is 20 x 10 mm, and the device has 1000 pixels over 100 mm, so the picture
        // measures 200 x 100 pixels. Rendered at that size, one logical unit is one pixel and x, y
        // can be compared with the ink directly.
        EmfWriter e(199, 99, 2000, 1000, 1000, 1000, 100, 100);
        e.createFont(1, c.height, 400, false, u"Arial");
        e.selectObject(1);
        e.setBkMode(1);
        e.setTextAlign(c.align);
        e.extTextOutW(x, y, 0, nullptr, u"H", {});
        bytes = e.finish();
    } else {
        WmfWriter w(0, 0, 200, 100, 96);
        w.setWindowExt(200, 100);
        w.createFont(c.height, 400, false, 0, "Arial");
        // A WMF create record carries no index: objects take slots in order of creation, so the
        // first font is 0. The EMF branch names its slot itself and starts at 1, since slot 0
        // belongs to the metafile.
        w.selectObject(0);
        w.setBkMode(1);
        w.setTextAlign(c.align);
        w.textOut(x, y, "H");
        bytes = w.finish();
    }
    const QImage img = mftest::Render(bytes, QSize(200, 100));

    // Where the glyph's ink must be, from the stand-in face's own metrics.
    QFont font("Liberation Sans");
    // The metrics are taken at 1000 pixels so that rounding hardly affects the ratio of cell to
    // em. If ascent and descent summed to 1150 there, a cell height of 40 would give 34.8, rounded
    // to a 35 pixel em.
    QFontMetricsF probe([&] { QFont f = font; f.setPixelSize(1000); return f; }());
    const double em = c.height < 0 ? -c.height : c.height * 1000.0 / (probe.ascent() + probe.descent());
    font.setPixelSize(int(std::lround(em)));
    const QFontMetricsF fm(font);
    const QRectF ink = fm.tightBoundingRect("H");
    const double adv = fm.horizontalAdvance("H");
    double ox = x;
    // Centre (6) contains the bit for right (2), so it has to be tested first and against the
    // whole mask. For 2 | 8 = 10 the mask leaves 2, which is right and not centre.
    if ((c.align & 6) == 6) ox -= adv / 2;
    else if (c.align & 2) ox -= adv;
    double base = y;
    // Baseline (24) contains the bottom bit (8), hence the same order of tests. Bottom puts the
    // baseline one descent above y, top puts it one ascent below.
    if ((c.align & 24) == 24) base = y;
    else if (c.align & 8) base = y - fm.descent();
    else base = y + fm.ascent();
    // The tight rectangle is relative to the pen position on the baseline, so moving it by (ox,
    // base) gives image coordinates.
    const QRectF want = ink.translated(ox, base);

    const QRect got = InkBox(img);
    ASSERT_FALSE(got.isNull());
    EXPECT_NEAR(got.left(), want.left(), 1.5);
    // QRect's right and bottom name the last pixel inside, while QRectF's are the edge itself. The
    // added 1 makes the two comparable.
    EXPECT_NEAR(got.right() + 1, want.right(), 1.5);
    EXPECT_NEAR(got.top(), want.top(), 1.5);
    EXPECT_NEAR(got.bottom() + 1, want.bottom(), 1.5);
}

// Both signs of height and the three horizontal and three vertical alignments occur here, spread
// over the two formats rather than fully crossed.
INSTANTIATE_TEST_SUITE_P(
    Metafile, TextPlacement,
    testing::Values(TextCase{"wmf_left_top_em40", 0, -40, false},
                    TextCase{"wmf_centre_baseline_em40", 6 | 24, -40, false},
                    TextCase{"wmf_right_bottom_em24", 2 | 8, -24, false},
                    TextCase{"wmf_left_baseline_cell40", 24, 40, false},
                    TextCase{"emf_left_top_em40", 0, -40, true},
                    TextCase{"emf_centre_baseline_em30", 6 | 24, -30, true},
                    TextCase{"emf_right_bottom_cell32", 2 | 8, 32, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MetafileText, DxArraySpacesTheCharacters)
{
    // Two bars 60 units apart by dx, though the font's own advance is ~9.
    WmfWriter w = Wmf100();
    w.createFont(-40, 400, false, 0, "Arial");
    w.selectObject(0);
    w.setBkMode(1);
    // The first dx moves the second bar to 10 + 60 = 70, where the last check looks for it. The
    // band from 25 to 64 must stay empty.
    w.extTextOut(10, 10, 0, nullptr, "II", {60, 60});
    const QImage img = mftest::Render(w.finish(), QSize(100, 100));
    EXPECT_GT(sldtest::countColour(img, QRect(10, 10, 10, 40), qRgb(0, 0, 0), 100), 40);
    EXPECT_EQ(sldtest::countColour(img, QRect(25, 0, 40, 100), qRgb(0, 0, 0), 100), 0);
    EXPECT_GT(sldtest::countColour(img, QRect(70, 10, 10, 40), qRgb(0, 0, 0), 100), 40);
}

TEST(MetafileText, UpdateCurrentPositionRunsTextOn)
{
    // TA_UPDATECP: the second text starts where the first ended, whatever
    // its own reference point says; drawn at once it is the same picture.
    auto render = [](std::initializer_list<const char*> parts) {
        WmfWriter w = Wmf100();
        w.createFont(-30, 400, false, 0, "Arial");
        w.selectObject(0);
        w.setBkMode(1);
        w.setTextAlign(1 | 24);   // TA_UPDATECP, baseline
        w.moveTo(5, 60);
        // The point (90, 10) is a decoy: with the update bit set, text starts at the current
        // position (5, 60). A player that used the decoy would draw near the right edge and print
        // both letters on top of each other.
        for (const char* p : parts)
            w.textOut(90, 10, p);
        return mftest::Render(w.finish(), QSize(100, 100));
    };
    const QImage joined = render({"AB"});
    // Two blank pictures would match as well, so the reference must first prove to hold ink.
    EXPECT_FALSE(InkBox(joined).isNull());
    EXPECT_TRUE(sldtest::imagesMatch(render({"A", "B"}), joined, {160, 0.01}, "metafile-update-cp"));
}

TEST(MetafileText, ClippedOptionCutsAtItsRectangle)
{
    EmfWriter e = Emf100();
    e.createFont(1, -60, 700, false, u"Arial");
    e.selectObject(1);
    e.setBkMode(1);
    const int rect[4] = {0, 0, 40, 100};
    e.extTextOutW(5, 10, 4, rect, u"WWW", {});
    const QImage img = mftest::Render(e.finish(), QSize(100, 100));
    const QRect ink = InkBox(img);
    ASSERT_FALSE(ink.isNull());
    // The rectangle's right edge, 40, is exclusive, so the last inked column is 39. The three wide
    // bold letters would run well past it without the clip.
    EXPECT_EQ(ink.right(), 39);
}

TEST(MetafileText, CentralEuropeanCharsetDecodesCodePage1250)
{
    // "Ł" is 0xA3 in code page 1250 but "£" in 1252: the two glyphs differ,
    // so the renders do too, and the 1250 one matches a wide-text "Ł".
    auto wmf = [](int charSet) {
        WmfWriter w = Wmf100();
        w.createFont(-60, 400, false, charSet, "Arial");
        w.selectObject(0);
        w.setBkMode(1);
        w.textOut(20, 10, "\xA3");
        return mftest::Render(w.finish(), QSize(100, 100));
    };
    EmfWriter e = Emf100();
    e.createFont(1, -60, 400, false, u"Arial");
    e.selectObject(1);
    e.setBkMode(1);
    e.extTextOutW(20, 10, 0, nullptr, u"\u0141", {});
    const QImage wide = mftest::Render(e.finish(), QSize(100, 100));
    // Character set 238 selects the Central European code page and 0 the Western one. The same
    // glyph drawn at the same place must agree exactly, so no tolerance is given.
    EXPECT_TRUE(sldtest::imagesMatch(wmf(238), wide, {0, 0}, "metafile-charset-1250"));
    EXPECT_NE(wmf(0), wide);
}

// ---- playback that meets bad or unknown records ---------------------------

TEST(MetafilePlayback, MalformedRecordEndsPlaybackWithWhatWasDrawn)
{
    WmfWriter w = Wmf100();
    // Pen style 5 is the null pen. Without an outline GDI fills one pixel less on the right and
    // bottom, so a rectangle to (51, 101) covers exactly 50 x 100 pixels.
    w.createPen(5, 0, 0);
    w.createBrush(0, 0xFF0000);
    w.selectObject(0);
    w.selectObject(1);
    w.rectangle(0, 0, 51, 101);
    // A record claiming 60000 words where a few bytes remain.
    Bytes bad;
    bad.u16(0);
    w.record(0x041B, bad);
    std::string bytes = w.finish();
    std::string tail;
    {
        WmfWriter more(0, 0, 100, 100, 96);
        more.rectangle(50, 0, 101, 101);
        tail = more.finish();
    }
    // Patch the bad record's size field (it follows the first rectangle).
    const std::size_t badAt = bytes.size() - 6 - 8;   // end record 6, bad record 8
    bytes[badAt] = char(0x60);
    bytes[badAt + 1] = char(0xEA);
    const QImage img = mftest::Render(bytes, QSize(100, 100));
    // The left half shows that what came before the bad record is kept, the right half that
    // nothing was painted beyond it.
    EXPECT_EQ(sldtest::countColour(img, QRect(0, 0, 50, 100), qRgb(255, 0, 0)), 50 * 100);
    EXPECT_EQ(sldtest::countColour(img, QRect(50, 0, 50, 100), qRgb(255, 255, 255)), 50 * 100);
}

TEST(MetafilePlayback, UnknownRecordsAndEmfPlusCommentsAreSkipped)
{
    EmfWriter e = Emf100();
    e.createPen(1, 5, 0, 0);
    e.createBrush(2, 0, 0x0000FF);
    e.selectObject(1);
    e.record(0x7777, Bytes().u32(1).u32(2));         // no such record type
    e.gdiComment(std::string("EMF+") + std::string(24, '\x01'));
    e.selectObject(2);
    // A failed selection must leave the blue brush in place, or the rectangle below would not fill
    // with blue.
    e.selectObject(99);                              // beyond the handle table
    e.rectangle(0, 0, 101, 101);
    const QImage img = mftest::Render(e.finish(), QSize(100, 100));
    EXPECT_EQ(sldtest::countColour(img, img.rect(), qRgb(0, 0, 255)), 100 * 100);
}

TEST(MetafilePlayback, RestoreDcBringsBackPenBrushAndClip)
{
    WmfWriter w = Wmf100();
    w.createPen(5, 0, 0);
    w.createBrush(0, 0x00FF00);
    w.createBrush(0, 0xFF0000);
    w.selectObject(0);
    w.selectObject(1);
    w.saveDc();
    w.selectObject(2);
    w.intersectClipRect(0, 0, 10, 10);
    // -1 returns to the most recent save. A brush left unrestored would fill with red, and a clip
    // left behind would let only 10 x 10 pixels through, so the full green count rules out both.
    w.restoreDc(-1);
    w.rectangle(0, 0, 101, 101);
    const QImage img = mftest::Render(w.finish(), QSize(100, 100));
    EXPECT_EQ(sldtest::countColour(img, img.rect(), qRgb(0, 255, 0)), 100 * 100);
}

} // namespace
