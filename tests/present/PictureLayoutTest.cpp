// Fitting, anchoring and tiling of pictures inside their item rectangles.
#include "FakeGraphic.h"
#include "ImageCompare.h"
#include "platform/picture/PictureCache.h"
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

constexpr QRgb kTileColour = 0xff0000ff;
constexpr QRgb kTileCorner = 0xff00ff00;

// The top-left corners of the tiles on img: where the corner colour shows.
std::vector<QPoint> TileCorners(const QImage& img)
{
    std::vector<QPoint> corners;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == kTileCorner)
                corners.emplace_back(x, y);
    return corners;
}

TEST(TileGraphic, OneRowWhenOnlyHorizontal)
{
    TFakeGraphic g(30, 40, kTileColour, kTileCorner);
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    TDrawBudget budget;
    TileGraphic(p, g, {10, 10, 100, 30}, dfTileHorz, {0, 0, 200, 200}, budget);
    p.end();
    // Drawn once and repeated: its pixels at each place a tile starts.
    EXPECT_EQ(g.draws, std::vector<QRect>{QRect(0, 0, 30, 40)});
    EXPECT_EQ(TileCorners(img), (std::vector<QPoint>{{10, 10}, {40, 10}, {70, 10}}));
    EXPECT_EQ(img.pixel(99, 49), kTileColour);     // the last tile reaches past 100; the clip cuts it
    EXPECT_EQ(img.pixel(100, 10), qRgb(0, 0, 0));  // no fourth tile
    EXPECT_EQ(img.pixel(10, 50), qRgb(0, 0, 0));   // one row
}

TEST(TileGraphic, BothWaysFillTheRectangle)
{
    TFakeGraphic g(30, 40, kTileColour, kTileCorner);
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    TDrawBudget budget;
    TileGraphic(p, g, {0, 0, 61, 81}, dfTileHorz | dfTileVert, {0, 0, 200, 200}, budget);
    p.end();
    // 3 across (0, 30, 60) by 3 down (0, 40, 80)
    EXPECT_EQ(TileCorners(img), (std::vector<QPoint>{{0, 0}, {30, 0}, {60, 0}, {0, 40}, {30, 40}, {60, 40},
                                                     {0, 80}, {30, 80}, {60, 80}}));
    EXPECT_EQ(g.draws.size(), 1u);
}

TEST(TileGraphic, EmptyPictureDrawsNothingAndEnds)
{
    TFakeGraphic g(0, 40, 0xff0000ff);
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    TDrawBudget budget;
    TileGraphic(p, g, {0, 0, 10, 10}, dfTileHorz | dfTileVert, {0, 0, 10, 10}, budget);
    EXPECT_TRUE(g.draws.empty());
}

TEST(TileGraphic, HugeRectangleCostsOnlyTheVisibleTiles)
{
    // A frame resolved far beyond the surface tiles only what can be seen.
    TFakeGraphic g(10, 10, kTileColour, kTileCorner);
    QImage img(50, 50, QImage::Format_RGB32);
    QPainter p(&img);
    TDrawBudget budget;
    TileGraphic(p, g, {-2000000000, -2000000000, 2000000000, 2000000000},
                dfTileHorz | dfTileVert, {0, 0, 50, 50}, budget);
    p.end();
    EXPECT_EQ(TileCorners(img).size(), 25u);
    EXPECT_EQ(TileCorners(img).front(), QPoint(0, 0));
    EXPECT_EQ(g.draws.size(), 1u);
}

TEST(TileGraphic, TileKeptInTheCacheServesTheNextSlide)
{
    // Two slides, each with its own budget, one cache: the tile is drawn
    // on the first and taken from the cache on the second.
    TFakeGraphic g(30, 40, kTileColour, kTileCorner);
    TPictureCache cache;
    for (int slide = 0; slide < 2; ++slide) {
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        TDrawBudget budget(TDrawLimits(), &cache);
        TileGraphic(p, g, {0, 0, 61, 81}, dfTileHorz | dfTileVert, {0, 0, 200, 200}, budget);
        p.end();
        EXPECT_EQ(TileCorners(img).size(), 9u) << "slide " << slide;
    }
    EXPECT_EQ(g.draws.size(), 1u);
    EXPECT_EQ(cache.Bytes(), 30u * 40 * 4);
}

TEST(TileGraphic, DrawnPerTileWhenTheTileCannotBeHeld)
{
    // No room in the budget for a tile picture: each tile is drawn in place.
    TFakeGraphic g(30, 40, kTileColour, kTileCorner);
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    TDrawLimits limits;
    limits.HeldBytes = 30 * 40 * 4 - 1;
    TDrawBudget budget(limits);
    TileGraphic(p, g, {10, 10, 100, 30}, dfTileHorz, {0, 0, 200, 200}, budget);
    p.end();
    EXPECT_EQ(g.draws, (std::vector<QRect>{{10, 10, 30, 40}, {40, 10, 30, 40}, {70, 10, 30, 40}}));
    EXPECT_EQ(TileCorners(img), (std::vector<QPoint>{{10, 10}, {40, 10}, {70, 10}}));
    EXPECT_EQ(budget.HeldBytes(), 0u);
}

// A picture that ANDs its colour into what is beneath, as a metafile's
// SRCAND blit of a scanned page does.
class TAndingGraphic : public TFakeGraphic {
public:
    using TFakeGraphic::TFakeGraphic;
    using TFakeGraphic::StretchDraw;
    void StretchDraw(QPainter& p, const QRect& dest, sld::TDrawBudget&) const override
    {
        draws.push_back(dest);
        p.save();
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p.fillRect(dest, QColor(0xFF00FF));
        p.restore();
    }
    bool CombinesWithWhatIsBeneath() const override { return true; }
};

TEST(TileGraphic, APictureCombiningWithWhatIsBeneathIsPlayedInPlaceWhenTilesAreFew)
{
    // Four tiles on white: each copy ANDed onto the white is magenta; one
    // copy drawn on nothing and repeated would be black.
    TAndingGraphic g(30, 40, 0);
    QImage img(60, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TPictureCache cache(1 << 20);
    TDrawBudget budget(TDrawLimits{}, &cache);
    TileGraphic(p, g, {0, 0, 60, 80}, dfTileHorz | dfTileVert, {0, 0, 60, 80}, budget);
    p.end();
    EXPECT_EQ(g.draws.size(), 4u);
    for (const QPoint at : {QPoint(0, 0), QPoint(45, 20), QPoint(10, 60), QPoint(59, 79)})
        EXPECT_EQ(img.pixel(at), qRgb(255, 0, 255)) << at.x() << "," << at.y();

    // A multitude of tiles is still drawn once and repeated.
    TAndingGraphic tiny(1, 1, 0);
    QImage many(40, 40, QImage::Format_RGB32);
    many.fill(Qt::white);
    QPainter q(&many);
    TDrawBudget second(TDrawLimits{}, &cache);
    TileGraphic(q, tiny, {0, 0, 40, 40}, dfTileHorz | dfTileVert, {0, 0, 40, 40}, second);
    q.end();
    EXPECT_EQ(tiny.draws.size(), 1u);
}

TEST(DrawPicture, ZeroSizedPictureDrawsNothing)
{
    TFakeGraphic g(0, 0, 0xff0000ff);
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    TDrawBudget budget;
    DrawPicture(p, g, {0, 0, 10, 10}, 0, {0, 0, 10, 10}, budget);
    EXPECT_TRUE(g.draws.empty());
}

} // namespace
