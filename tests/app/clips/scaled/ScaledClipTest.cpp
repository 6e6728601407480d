// On a screen scaled by 2 the slide is composed in device pixels, but the
// clip panel is a control: it lands where it lands on an unscaled screen, in
// the window's logical coordinates, at the clip's natural size in them.
#include "../ClipShow.h"
#include "ImageCompare.h"
#include "TestClips.h"
#include "app/FrmDemo.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

using namespace sld;
using namespace clipshow;

const bool kScreen = showfixture::UseScreen("screen-1024x768-dpr2.json");

TEST(ScaledClip, PanelSitsInTheFramesCornerInLogicalCoordinates)
{
    ASSERT_TRUE(kScreen);
    const QString dir = sldtest::scratchDir("clips-scaled");
    const QString clip = dir + "/clip.avi";
    ASSERT_TRUE(sldtest::MakeClip(clip, {"-c:v", "msvideo1"}, {}));
    const std::string exe = showfixture::WriteFile(
        dir + "/show", showfixture::StandInExecutable(ClipPayload({Clip(clip, dfAlignRight | dfAlignBottom)})));
    TFrmDemo form(exe);
    ASSERT_TRUE(form.Ready()) << form.ErrorText();
    ASSERT_EQ(form.ScreenBitmap().size(), QSize(2048, 1536));
    // CLIP ends at (500, 500) logical pixels, (1000, 1000) on the bitmap.
    EXPECT_EQ(form.PnlAVI->geometry(), QRect(340, 380, 160, 120));
}

} // namespace
