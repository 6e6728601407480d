// On a screen scaled by 2 the slide is composed in device pixels (twice the
// size, twice the pixels per inch), so it stays sharp, and the paint box
// shows it pixel for pixel.
#include "../ShowFixture.h"
#include "ImageCompare.h"
#include "app/FrmDemo.h"
#include "app/PaintBox.h"
#include "demo/Payload.h"
#include "present/SlideRenderer.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

using namespace sld;
using namespace showfixture;

const bool kScreen = UseScreen("screen-1024x768-dpr2.json");

TEST(ScaledScreen, SlideComposedInDevicePixels)
{
    ASSERT_TRUE(kScreen);
    const std::string path =
        WriteFile(sldtest::scratchDir("scaled-screen") + "/show", StandInExecutable(SamplePayload()));
    TFrmDemo form(path);
    ASSERT_TRUE(form.Ready()) << form.ErrorText();
    EXPECT_EQ(form.geometry(), QRect(0, 0, 1024, 768));
    ASSERT_EQ(form.ScreenBitmap().size(), QSize(2048, 1536));

    TDemoPayload payload;
    payload.LoadBareBytes(SamplePayload());
    TSlideRenderer renderer(payload, QSize(2048, 1536), 192, 32);
    EXPECT_TRUE(sldtest::imagesMatch(form.ScreenBitmap(), renderer.Render(0), {0, 0}, "scaled-slide1"));

    form.show();
    QApplication::processEvents();
    form.PbxAll->repaint();
    EXPECT_TRUE(sldtest::imagesMatch(form.PbxAll->Backing(), form.ScreenBitmap(), {0, 0},
                                     "scaled-paintbox"));
    // What the widget itself paints, at the screen's device pixels.
    QImage shown = form.PbxAll->grab().toImage();
    shown.setDevicePixelRatio(1);
    EXPECT_TRUE(sldtest::imagesMatch(shown, form.ScreenBitmap(), {0, 0}, "scaled-widget"));
}

} // namespace
