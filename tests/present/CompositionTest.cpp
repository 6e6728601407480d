// Frame lookup, common-part sorting, the per-item clip and the background,
// on frames built here item by item.
#include "FakeGraphic.h"
#include "ImageCompare.h"
#include "demo/DemoText.h"
#include "present/CommonPart.h"
#include "present/Composition.h"
#include "present/PlainText.h"
#include "present/SlideBitmaps.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using namespace sld;

constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlack = 0xff000000;

std::unique_ptr<TDemoFrameDef> Def(const char* name, TFrameRect rect, int fontSize = 0,
                                   const char* font = "")
{
    auto d = std::make_unique<TDemoFrameDef>();
    d->FName = name;
    d->FRect = rect;        // proportional units unless a test sets FUnits
    d->FFontSize = fontSize;
    d->FFontName = font;
    return d;
}

std::unique_ptr<TDemoPlainText> Text(const char* frame, std::u16string text, std::uint32_t flags)
{
    auto t = std::make_unique<TDemoPlainText>();
    t->FFrameName = frame;
    t->FText = std::move(text);
    t->FFlags = flags;
    return t;
}

std::unique_ptr<TDemoBitmap> Picture(const char* frame, int w, int h, QRgb colour,
                                     std::uint32_t flags)
{
    auto b = std::make_unique<TDemoBitmap>();
    b->FFrameName = frame;
    b->FGraphic = std::make_unique<TFakeGraphic>(w, h, colour);
    b->FFlags = flags;
    return b;
}

struct Surface {
    QImage work{200, 100, QImage::Format_RGB32};
    TFrameDefList defs;
    TCanvasFont font;
    TComposition c{work, defs, 96, font, {}};
    Surface() { work.fill(kWhite); }
};

TEST(FrameLookup, FirstMatchInTheListIsTheOneStoredLastInThePart)
{
    // The common part: "A" (left half), "A" (right half), a picture in "A".
    TDemoFrame common;
    common.Add(Def("A", {0, 0, 50000, 100000}));
    common.Add(Def("A", {50000, 0, 100000, 100000}));
    TFrameDefList defs;
    std::unique_ptr<TDemoBitmap> background;
    SortCommonPart(common, defs, background, {});
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0]->FRect.Left, 50000); // reverse order of the part
    EXPECT_EQ(FindFrameDef(defs, "A"), defs[0].get());
}

TEST(FrameLookup, NamesAreCaseSensitive)
{
    TFrameDefList defs;
    defs.push_back(Def("TEXT", {0, 0, 50000, 50000}));
    EXPECT_EQ(FindFrameDef(defs, "text"), nullptr);
    EXPECT_EQ(FindFrameDef(defs, "TEXT"), defs[0].get());
    EXPECT_EQ(FindFrameDef(defs, ""), nullptr); // empty matches only empty
}

TEST(FrameLookup, UnknownNameDrawsOnTheWholeSurfaceInTimesNewRoman14)
{
    Surface s;
    s.defs.push_back(Def("TEXT", {0, 0, 10000, 10000}, 30, "Arial"));
    TDemoFrame frame;
    frame.Add(Text("NOWHERE", u"x", dfAlignLeft));
    PaintFrame(s.c, frame);
    EXPECT_EQ(s.font.Name, "Times New Roman");
    EXPECT_EQ(s.font.Size, 14);
    EXPECT_EQ(s.font.Charset, DEFAULT_CHARSET); // code page 0
    EXPECT_EQ(ItemRect(nullptr, 200, 100, 96), (TPixelRect{0, 0, 200, 100}));
}

TEST(FrameLookup, KnownNameGivesTheDefinitionsFont)
{
    Surface s;
    auto def = Def("TEXT", {0, 0, 100000, 100000}, 30, "Arial");
    def->FCodePage = 1250;
    s.defs.push_back(std::move(def));
    TDemoFrame frame;
    frame.Add(Text("TEXT", u"x", dfAlignLeft));
    PaintFrame(s.c, frame);
    EXPECT_EQ(s.font.Name, "Arial");
    EXPECT_EQ(s.font.Size, 30);
    EXPECT_EQ(s.font.Charset, 238);
}

TEST(CommonPart, SortsTitleBackgroundFramesAndItems)
{
    TDemoFrame common;
    common.Add(Text("TEXT", u"Pierwszy tytuł", dfAlignLeft | dfTitleBackground)); // 0
    common.Add(Def("F1", {}));                                                      // 1
    common.Add(Picture("GRAPHIC", 4, 4, kRed, dfTitleBackground));                  // 2
    common.Add(Text("TEXT", u"stays", 0));                                          // 3
    common.Add(Picture("GRAPHIC", 8, 8, kBlue, dfTitleBackground));                 // 4
    common.Add(Def("F2", {}));                                                      // 5
    common.Add(Text("TEXT", u"Drugi tytuł", dfTitleBackground));                    // 6
    TFrameDefList defs;
    std::unique_ptr<TDemoBitmap> background;
    std::vector<std::string> titles;
    SortCommonPart(common, defs, background, [&](const std::string& t) { titles.push_back(t); });

    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0]->FName, "F2");
    EXPECT_EQ(defs[1]->FName, "F1");
    // The titled bitmap nearest the start of the part is the background.
    ASSERT_TRUE(background);
    EXPECT_EQ(background->FGraphic->Width(), 4);
    // Both titles applied, the one nearer the start last, so it wins.
    EXPECT_EQ(titles, (std::vector<std::string>{"Drugi tytuł", "Pierwszy tytuł"}));
    ASSERT_EQ(common.Count(), 1);
    EXPECT_EQ(static_cast<TDemoPlainText*>(common.GetItem(0))->FText, u"stays");
}

TEST(PaintFrame, EachItemIsClippedToItsRectangle)
{
    Surface s;
    s.defs.push_back(Def("LEFT", {0, 0, 50000, 100000}));
    TDemoFrame frame;
    // A 300-wide tile row in the left half: cut at x = 100.
    frame.Add(Picture("LEFT", 300, 20, kRed, dfTileHorz | dfAlignTop));
    PaintFrame(s.c, frame);
    EXPECT_EQ(sldtest::countColour(s.work, QRect(0, 0, 100, 20), kRed), 100 * 20);
    EXPECT_EQ(sldtest::countColour(s.work, QRect(100, 0, 100, 100), kWhite), 100 * 100);
    EXPECT_EQ(sldtest::countColour(s.work, QRect(0, 20, 100, 80), kWhite), 100 * 80);
}

TEST(PaintFrame, LaterItemsCoverEarlierOnes)
{
    Surface s;
    TDemoFrame frame;
    frame.Add(Picture("GRAPHIC", 200, 100, kRed, 0));
    frame.Add(Picture("GRAPHIC", 100, 50, kBlue, 0));
    PaintFrame(s.c, frame);
    EXPECT_EQ(sldtest::countColour(s.work, QRect(50, 25, 100, 50), kBlue), 100 * 50);
    EXPECT_EQ(s.work.pixel(10, 10), kRed);
}

TEST(PaintFrame, ClipItemsGoToTheHookAndDrawNothing)
{
    Surface s;
    s.defs.push_back(Def("GRAPHIC", {25000, 0, 75000, 100000}));
    TPixelRect seen;
    int calls = 0;
    s.c.OpenClip = [&](TDemoAVI&, const TPixelRect& r) { seen = r; ++calls; };
    TDemoFrame frame;
    frame.Add(std::make_unique<TDemoAVI>());
    PaintFrame(s.c, frame);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, (TPixelRect{50, 0, 150, 100}));
    EXPECT_EQ(sldtest::countColour(s.work, s.work.rect(), kWhite), 200 * 100);
}

// The bounding box of every pixel that is not white.
QRect InkBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != kWhite)
                box |= QRect(x, y, 1, 1);
    return box;
}

enum class Side { Left, Centre, Right };

struct PlainTextRow {
    const char* name;
    std::uint32_t flags;   // the item's FFlags
    const char16_t* text;  // the item's FText
    Side side;             // where the line must sit inside the inset rectangle
    friend void PrintTo(const PlainTextRow& r, std::ostream* os) { *os << r.name; }
};

class PlainTextItem : public testing::TestWithParam<PlainTextRow> {};

// A plain-text item goes through PaintFrame as DrawWideText into its item
// rectangle less 5 pixels left and right and 3 at the top and bottom, aligned
// by its flags: the same pixels, and the line on the side the flags name.
TEST_P(PlainTextItem, IsDrawnInsetAndAlignedByItsFlags)
{
    Surface s;
    // TEXT: (20, 20)-(180, 90) on the 200 x 100 surface, Arial 12 pt.
    s.defs.push_back(Def("TEXT", {10000, 20000, 90000, 90000}, 12, "Arial"));
    TDemoFrame frame;
    frame.Add(Text("TEXT", GetParam().text, GetParam().flags));
    PaintFrame(s.c, frame);

    const TPixelRect inset{25, 23, 175, 87};
    const bool centre = GetParam().side == Side::Centre;
    const bool right = GetParam().side == Side::Right;
    QImage expected(200, 100, QImage::Format_RGB32);
    expected.fill(kWhite);
    {
        TCanvasFont font{"Arial", 12, DEFAULT_CHARSET};
        QPainter p(&expected);
        TCanvas canvas{p, font, 96};
        DrawWideText(canvas, inset, GetParam().text, centre, right, 0);
    }
    EXPECT_TRUE(sldtest::imagesMatch(s.work, expected, {0, 0}, QString("plain-text-item-") + GetParam().name));

    const QRect ink = InkBox(s.work);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.top(), inset.Top);
    EXPECT_LE(ink.top() - inset.Top, 6);   // from the top whatever the vertical bits
    EXPECT_LE(ink.bottom() + 1, inset.Bottom);
    switch (GetParam().side) {
    case Side::Left:
        EXPECT_GE(ink.left(), inset.Left);
        EXPECT_LE(ink.left() - inset.Left, 2);
        break;
    case Side::Right:
        EXPECT_LE(ink.right() + 1, inset.Right);
        EXPECT_LE(inset.Right - (ink.right() + 1), 2);
        break;
    case Side::Centre:
        EXPECT_LE(std::abs((ink.left() + ink.right() + 1) / 2 - (inset.Left + inset.Right) / 2), 2);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PaintFrame, PlainTextItem,
    testing::Values(PlainTextRow{"NoAlignmentBitIsCentred", 0, u"Ąb", Side::Centre},
                    PlainTextRow{"AlignLeft", dfAlignLeft, u"Ąb", Side::Left},
                    PlainTextRow{"AlignRight", dfAlignRight, u"Ąb", Side::Right},
                    PlainTextRow{"RightWinsOverLeft", dfAlignLeft | dfAlignRight, u"Ąb", Side::Right},
                    PlainTextRow{"VerticalBitsLeaveItAtTheTop", dfAlignRight | dfAlignBottom, u"Ąb", Side::Right},
                    PlainTextRow{"TopBitChangesNothing", dfAlignTop, u"Ąb", Side::Centre},
                    // More lines than fit: the last one shown is cut 3 pixels above the frame's bottom.
                    PlainTextRow{"LinesPastTheBottomAreCutInside", dfAlignLeft,
                                 u"Żółty Ąb\nDrugi wiersz\nTrzeci wiersz\nCzwarty wiersz\nPiąty wiersz\nSzósty",
                                 Side::Left}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Background, TiledWhenTheScreenHasMoreThan8Bits)
{
    QImage work(50, 30, QImage::Format_RGB32);
    work.fill(kBlack);
    TFakeGraphic tile(20, 20, kBlue, kRed);
    TDrawBudget budget;
    PaintBackground(work, &tile, 24, budget);
    // 3 across, 2 down, from the top-left corner: each tile's corner shows.
    for (const QPoint corner : {QPoint(0, 0), QPoint(20, 0), QPoint(40, 0), QPoint(0, 20), QPoint(20, 20),
                                QPoint(40, 20)})
        EXPECT_EQ(work.pixel(corner), kRed) << corner.x() << "," << corner.y();
    EXPECT_EQ(sldtest::countColour(work, work.rect(), kBlue), 50 * 30 - 6);
}

TEST(Background, WhiteWithBlackTopAndLeftLineOtherwise)
{
    for (const bool withPicture : {false, true}) {
        QImage work(50, 30, QImage::Format_RGB32);
        work.fill(kRed);
        TFakeGraphic tile(20, 20, kBlue);
        // 8 bits per pixel: plain white even with a background picture.
        TDrawBudget budget;
        PaintBackground(work, withPicture ? &tile : nullptr, withPicture ? 8 : 32, budget);
        EXPECT_TRUE(tile.draws.empty());
        EXPECT_EQ(sldtest::countColour(work, QRect(0, 0, 50, 1), kBlack), 50);
        EXPECT_EQ(sldtest::countColour(work, QRect(0, 0, 1, 30), kBlack), 30);
        EXPECT_EQ(sldtest::countColour(work, QRect(1, 1, 49, 29), kWhite), 49 * 29);
    }
}

TEST(EnsureBitmaps, KeepsTheRightSizeAndReplacesAnother)
{
    QImage screen, work;
    EnsureBitmaps(screen, work, QSize(40, 30), QImage::Format_RGB32);
    ASSERT_EQ(work.size(), QSize(40, 30));
    ASSERT_EQ(screen.size(), QSize(40, 30));
    EXPECT_EQ(work.format(), QImage::Format_RGB32);
    work.fill(kRed);
    const qint64 key = work.cacheKey();
    EnsureBitmaps(screen, work, QSize(40, 30), QImage::Format_RGB32);
    EXPECT_EQ(work.cacheKey(), key);
    EnsureBitmaps(screen, work, QSize(41, 30), QImage::Format_RGB32);
    EXPECT_EQ(work.size(), QSize(41, 30));
    EXPECT_EQ(screen.size(), QSize(41, 30));
}

TEST(EnsureBitmaps, BitmapsThatCannotBeMadeAreAnError)
{
    // A row of 2^29 pixels is past what one image row may hold: the image
    // comes back null at once, which must not pass for a bitmap drawn on.
    QImage screen, work;
    EXPECT_THROW(EnsureBitmaps(screen, work, QSize(1 << 29, 1), QImage::Format_RGB32), PictureError);
}

} // namespace
