// Frame units to pixels: the worked layout on a 1280 x 1024, 120-dpi screen
// and the edges where rounding and the far-edge rule decide the pixel.
#include "demo/FrameGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace sld;

constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kPixels = fuHorzPixels | fuVertPixels;
constexpr std::uint32_t kReference = fuHorzReference | fuVertReference;

struct EdgeCase {
    const char* name;
    std::uint32_t units;
    bool horizontal;
    std::int32_t stored;
    std::int32_t pixel;
};

// Each row: one stored edge value on the 1280 x 1024 surface at 120 dpi.
const EdgeCase kWorked[] = {
    {"ProportionalLeft", kNone, true, 2000, 26},            // 25.6
    {"ProportionalRight", kNone, true, 80000, 1024},        // 1024
    {"ProportionalTopFromFarEdge", kNone, false, -50000, 512},
    {"ProportionalBottomFromFarEdge", kNone, false, -1000, 1014}, // 1013.76
    {"PixelLeft", kPixels, true, 20000, 25},
    {"PixelRightHalfToEven", kPixels, true, -30000, 1242}, // 1242.5
    {"PixelTopRoundsDown", kPixels, false, 2500, 3},        // 3.125
    {"PixelBottom", kPixels, false, 100000, 125},
    {"ReferenceLeft", kReference, true, 50000, 640},
    {"ReferenceRightFromFarEdge", kReference, true, -25000, 960},
    {"ReferenceTop", kReference, false, 10000, 96},
    {"ReferenceBottomFromFarEdge", kReference, false, -12500, 904},
};

class WorkedExample : public testing::TestWithParam<EdgeCase> {};

TEST_P(WorkedExample, EdgeLandsOnItsPixel)
{
    const EdgeCase& c = GetParam();
    // Put the value on the edge under test; the other edges stay at 0.
    TFrameRect r{0, 0, 0, 0};
    (c.horizontal ? r.Left : r.Top) = c.stored;
    (c.horizontal ? r.Right : r.Bottom) = c.stored;
    const TPixelRect px = ResolveFrameRect(r, c.units, 1280, 1024, 120);
    EXPECT_EQ(c.horizontal ? px.Left : px.Top, c.pixel);
    EXPECT_EQ(c.horizontal ? px.Right : px.Bottom, c.pixel);
}

INSTANTIATE_TEST_SUITE_P(Table, WorkedExample, testing::ValuesIn(kWorked),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameGeometry, WholeRectangleOfTheWorkedExample)
{
    const TPixelRect px = ResolveFrameRect({2000, -50000, 80000, -1000}, kNone, 1280, 1024, 120);
    EXPECT_EQ(px, (TPixelRect{26, 512, 1024, 1014}));
}

TEST(FrameGeometry, MinusOneIsTheFarEdgeItself)
{
    const TPixelRect px = ResolveFrameRect({-1, -1, -1, -1}, kNone, 1280, 1024, 96);
    EXPECT_EQ(px, (TPixelRect{1280, 1024, 1280, 1024}));
}

TEST(FrameGeometry, HalvesGoToTheEvenNeighbour)
{
    // 50000 of 1025 pixels is 512.5, of 1027 pixels 513.5.
    EXPECT_EQ(ResolveFrameRect({50000, 0, 0, 0}, kNone, 1025, 768, 96).Left, 512);
    EXPECT_EQ(ResolveFrameRect({50000, 0, 0, 0}, kNone, 1027, 768, 96).Left, 514);
    EXPECT_EQ(ResolveCoordinate(100, 2.5), 2);
    EXPECT_EQ(ResolveCoordinate(100, 3.5), 4);
    EXPECT_EQ(ResolveCoordinate(100, -0.5), 100); // 99.5 goes up to the even 100
}

TEST(FrameGeometry, DefaultRectangleCoversTheSurface)
{
    for (auto [w, h] : {std::pair{1024, 768}, {1280, 1024}, {1025, 767}}) {
        const TPixelRect px = ResolveFrameRect(TFrameRect{0, 0, 100000, 100000}, kNone, w, h, 120);
        EXPECT_EQ(px, (TPixelRect{0, 0, w, h})) << w << "x" << h;
    }
}

TEST(FrameGeometry, BothHorizontalsMeanPixels)
{
    const std::uint32_t both = fuHorzPixels | fuHorzReference;
    EXPECT_EQ(ResolveFrameRect({20000, 0, -30000, 0}, both, 1280, 1024, 120),
              ResolveFrameRect({20000, 0, -30000, 0}, fuHorzPixels, 1280, 1024, 120));
    EXPECT_EQ(ResolveFrameRect({20000, 0, 0, 0}, both, 1280, 1024, 120).Left, 25);
}

TEST(FrameGeometry, PixelUnitsAreExactAt96Dpi)
{
    for (int w : {1024, 1600, 1920})
        EXPECT_EQ(ResolveFrameRect({20000, 0, 0, 0}, fuHorzPixels, w, 768, 96).Left, 20);
}

TEST(FrameGeometry, ZeroIsTheNearEdge)
{
    EXPECT_EQ(ResolveFrameRect({0, 0, 0, 0}, kNone, 1280, 1024, 96),
              (TPixelRect{0, 0, 0, 0}));
}

TEST(FrameGeometry, HugeValuesAreHeldAtTheIntegerRange)
{
    // 2^31 - 1 hundred-thousandths of a wide surface would not fit 32 bits,
    // nor would the far-edge value of a huge negative pixel count.
    const TPixelRect px =
        ResolveFrameRect({INT32_MAX, INT32_MIN, 0, 0}, fuVertPixels, 100000, 768, 960000);
    EXPECT_EQ(px.Left, INT32_MAX);
    EXPECT_EQ(px.Top, INT32_MIN);
}

} // namespace
