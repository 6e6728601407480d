// The off-screen composition of whole slides that sldtool render runs.
#include "ImageCompare.h"
#include "demo/DemoText.h"
#include "demo/PayloadWriter.h"
#include "platform/picture/BitmapPicture.h"
#include "present/SlideRenderer.h"

#include <gtest/gtest.h>

namespace {

using namespace sld;

// Common part: a titled 8 x 8 blue background; slide 1: a 10 x 10 red
// picture centred on the whole surface (no frame definitions at all).
std::vector<std::uint8_t> Payload()
{
    auto bitmap = [](QRgb colour, int side, std::uint32_t flags) {
        QImage img(side, side, QImage::Format_RGB32);
        img.fill(colour);
        auto b = std::make_unique<TDemoBitmap>();
        // A new TDemoBitmap already holds a graphic, so the BMP bytes are loaded straight into it.
        b->FGraphic->LoadFromBytes(EncodeBmp(img));
        b->FFlags = flags;
        return b;
    };
    TDemoFrame common, slide;
    common.Add(bitmap(0xff0000ff, 8, dfTitleBackground));
    auto title = std::make_unique<TDemoPlainText>();
    title->FText = u"Tytuł";
    title->FFlags = dfTitleBackground;
    common.Add(std::move(title));
    slide.Add(bitmap(0xffff0000, 10, 0));
    TPayloadWriter w;
    // The common part must be added first: the parts after it are the slides, so this payload
    // counts as one slide.
    w.AddPart(EncodePart(common));
    w.AddPart(EncodePart(slide));
    return w.Build();
}

TEST(SlideRenderer, ComposesBackgroundAndItems)
{
    TDemoPayload p;
    p.LoadBareBytes(Payload());
    TSlideRenderer r(p, QSize(40, 30), 96, 32);
    EXPECT_EQ(r.SlideCount(), 1);
    // The title is known before any Render call, taken from the common part's flagged text.
    EXPECT_EQ(r.Title(), "Tytuł");
    const QImage& img = r.Render(0);
    ASSERT_EQ(img.size(), QSize(40, 30));
    // Centred on (20, 15), the picture reaches 5 pixels each way: x 15 to 24, y 10 to 19.
    EXPECT_EQ(sldtest::countColour(img, QRect(15, 10, 10, 10), 0xffff0000), 100);
    // Blue tiles, 5 across and 4 down with the last row cut at 30, fill everything else.
    EXPECT_EQ(sldtest::countColour(img, img.rect(), 0xff0000ff), 40 * 30 - 100);
}

TEST(SlideRenderer, EightBitScreenGetsTheWhiteBackground)
{
    TDemoPayload p;
    p.LoadBareBytes(Payload());
    TSlideRenderer r(p, QSize(40, 30), 96, 8);
    const QImage& img = r.Render(0);
    // The top row and left column are black, which leaves 39 x 29 white pixels less the 100 under
    // the picture.
    EXPECT_EQ(sldtest::countColour(img, QRect(1, 1, 39, 29), 0xffffffff), 39 * 29 - 100);
    EXPECT_EQ(img.pixel(0, 0), 0xff000000u);
}

TEST(SlideRenderer, SlideOutsideThePresentationIsRefused)
{
    TDemoPayload p;
    p.LoadBareBytes(Payload());
    TSlideRenderer r(p, QSize(40, 30), 96, 32);
    // Indexes start at 0, so with one slide 1 is already past the end.
    EXPECT_THROW(r.Render(1), std::out_of_range);
    EXPECT_THROW(r.Render(-1), std::out_of_range);
}

} // namespace
