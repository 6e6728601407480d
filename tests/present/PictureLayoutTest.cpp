// Fitting, anchoring and tiling of pictures inside their item rectangles.
#include "FakeGraphic.h"
#include "ImageCompare.h"
#include "present/PictureLayout.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using namespace sld;

struct FitCase {
    const char* name;
    TPixelRect rect;
    std::uint32_t flags;
    int w, h;
    TPixelRect dest;
    friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
};

const FitCase kFits[] = {
    // 200 x 100 after shrinking, centred.
    {"WidePictureShrunkAndCentred", {0, 0, 200, 200}, 0, 300, 150, {0, 50, 200, 150}},
    // Height Round(5 * 2 / 4) = Round(2.5) = 2 (half to even).
    {"HalfRoundsToEven", {0, 0, 2, 10}, 0, 4, 5, {0, 4, 2, 6}},
    // Odd width: P.X - 50 .. P.X + 50, one pixel narrower than 101.
    {"OddWidthLosesAPixel", {0, 0, 300, 300}, 0, 101, 40, {100, 130, 200, 170}},
    {"SmallPictureNeverEnlarged", {0, 0, 300, 300}, 0, 20, 10, {140, 145, 160, 155}},
    {"RightAndBottom", {10, 20, 210, 220}, dfAlignRight | dfAlignBottom, 50, 30,
     {160, 190, 210, 220}},
    {"LeftAndTop", {10, 20, 210, 220}, dfAlignLeft | dfAlignTop, 50, 30, {10, 20, 60, 50}},
    // Odd sizes lose their pixel on the far side: P = (10 + 25, 20 + 15),
    // so the picture still starts on the rectangle's left and top edges...
    {"LeftAndTopOddSize", {10, 20, 210, 220}, dfAlignLeft | dfAlignTop, 51, 31, {10, 20, 60, 50}},
    // ...and ends on its right and bottom ones: P = (210 - 25, 220 - 15).
    {"RightAndBottomOddSize", {10, 20, 210, 220}, dfAlignRight | dfAlignBottom, 51, 31, {160, 190, 210, 220}},
    {"RightWinsOverLeft", {10, 20, 210, 220}, dfAlignLeft | dfAlignRight, 50, 30,
     {160, 105, 210, 135}},
    {"BottomWinsOverTop", {10, 20, 210, 220}, dfAlignTop | dfAlignBottom, 50, 30,
     {85, 190, 135, 220}},
    // Too tall: width Round(100 * 50 / 200) = 25.
    {"TallPictureShrunkByHeight", {0, 0, 100, 50}, 0, 100, 200, {38, 0, 62, 50}},
};

class Fit : public testing::TestWithParam<FitCase> {};

TEST_P(Fit, DestinationRectangle)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(FitPicture(c.rect, c.flags, c.w, c.h), c.dest);
}

INSTANTIATE_TEST_SUITE_P(Rules, Fit, testing::ValuesIn(kFits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnchorPoint, CentreOfTheRectangleWithoutFlags)
{
    EXPECT_EQ(AnchorPoint({10, 20, 111, 221}, 0, 7, 9), (TPixelPoint{60, 120}));
}

TEST(TileGraphic, OneRowWhenOnlyHorizontal)
{
    TFakeGraphic g(30, 40, 0xff0000ff);
    QImage img(200, 200, QImage::Format_RGB32);
    QPainter p(&img);
    TileGraphic(p, g, {10, 10, 100, 30}, dfTileHorz, {0, 0, 200, 200});
    ASSERT_EQ(g.draws.size(), 3u);
    EXPECT_EQ(g.draws[0], QRect(10, 10, 30, 40));
    EXPECT_EQ(g.draws[1], QRect(40, 10, 30, 40));
    EXPECT_EQ(g.draws[2], QRect(70, 10, 30, 40)); // reaches past 100; the clip cuts it
}

TEST(TileGraphic, BothWaysFillTheRectangle)
{
    TFakeGraphic g(30, 40, 0xff0000ff);
    QImage img(200, 200, QImage::Format_RGB32);
    QPainter p(&img);
    TileGraphic(p, g, {0, 0, 61, 81}, dfTileHorz | dfTileVert, {0, 0, 200, 200});
    EXPECT_EQ(g.draws.size(), 9u); // 3 across (0, 30, 60) by 3 down (0, 40, 80)
}

TEST(TileGraphic, EmptyPictureDrawsNothingAndEnds)
{
    TFakeGraphic g(0, 40, 0xff0000ff);
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    TileGraphic(p, g, {0, 0, 10, 10}, dfTileHorz | dfTileVert, {0, 0, 10, 10});
    EXPECT_TRUE(g.draws.empty());
}

TEST(TileGraphic, HugeRectangleCostsOnlyTheVisibleTiles)
{
    // A frame resolved far beyond the surface tiles only what can be seen.
    TFakeGraphic g(10, 10, 0xff0000ff);
    QImage img(50, 50, QImage::Format_RGB32);
    QPainter p(&img);
    TileGraphic(p, g, {-2000000000, -2000000000, 2000000000, 2000000000},
                dfTileHorz | dfTileVert, {0, 0, 50, 50});
    EXPECT_EQ(g.draws.size(), 25u);
    EXPECT_EQ(g.draws.front(), QRect(0, 0, 10, 10));
}

TEST(DrawPicture, ZeroSizedPictureDrawsNothing)
{
    TFakeGraphic g(0, 0, 0xff0000ff);
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    DrawPicture(p, g, {0, 0, 10, 10}, 0, {0, 0, 10, 10});
    EXPECT_TRUE(g.draws.empty());
}

} // namespace
