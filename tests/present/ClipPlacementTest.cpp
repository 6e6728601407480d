// The clip panel as the player window's control: placed in the work bitmap's
// device pixels, then brought to the nearest logical pixel, at the clip's
// natural size in logical pixels.
#include "demo/DemoComponent.h"
#include "present/ClipPlacement.h"

#include <gtest/gtest.h>

namespace {

using namespace sld;

struct ControlCase {
    const char* name;
    TPixelRect rect;       // the item rectangle in device pixels
    std::uint32_t flags;   // the clip item's alignment bits
    int w, h;              // the clip's natural size in logical pixels (0: no clip open)
    double ratio;          // device pixels to a logical pixel
    TClipPanel panel;      // expected, in logical pixels
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ClipControl : public testing::TestWithParam<ControlCase> {};

TEST_P(ClipControl, SitsOnTheNearestLogicalPixel)
{
    const ControlCase& c = GetParam();
    EXPECT_EQ(PlaceClipControl(c.rect, c.flags, 0, 0, c.w, c.h, c.ratio), c.panel);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClipControl,
    testing::Values(
        // Centre (300, 350), less half of 160 x 120.
        ControlCase{"UnscaledIsCentred", {100, 200, 500, 500}, 0, 160, 120, 1.0, {220, 290, 160, 120}},
        // The frame's corner (1000, 1000) less 320 x 240 device pixels: (680, 760) / 2.
        ControlCase{"ScaledByTwoSitsInTheCorner", {200, 400, 1000, 1000}, dfAlignRight | dfAlignBottom, 160, 120,
                    2.0, {340, 380, 160, 120}},
        // 200 x 150 device pixels about (202, 150): left 102 / 1.25 = 81.6.
        ControlCase{"LeftRoundsUpAtOneAndAQuarter", {0, 0, 404, 300}, 0, 160, 120, 1.25, {82, 60, 160, 120}},
        // About (200, 151): top 76 / 1.25 = 60.8.
        ControlCase{"TopRoundsUpAtOneAndAQuarter", {0, 0, 400, 302}, 0, 160, 120, 1.25, {80, 61, 160, 120}},
        // Larger than its frame at the screen's left: -81 / 1.25 = -64.8.
        ControlCase{"PastTheLeftEdgeRoundsAwayFromZero", {0, 0, 38, 300}, 0, 160, 120, 1.25, {-65, 60, 160, 120}},
        // No clip open: a panel of no size on the centre (202, 151).
        ControlCase{"NoClipIsAPointOnTheCentre", {0, 0, 404, 302}, 0, 0, 0, 1.25, {162, 121, 0, 0}}),
    [](const testing::TestParamInfo<ControlCase>& i) { return std::string(i.param.name); });

} // namespace
