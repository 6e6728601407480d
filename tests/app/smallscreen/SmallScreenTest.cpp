// A screen one pixel narrower than 1024 x 768 is refused before anything is
// loaded, with message 101 formatted with 1024 and 768.
#include "../ShowFixture.h"
#include "ImageCompare.h"
#include "app/FrmDemo.h"

#include <gtest/gtest.h>

namespace {

using namespace showfixture;

const bool kScreen = UseScreen("screen-1023x768.json");

TEST(SmallScreen, RefusedWithMessage101)
{
    ASSERT_TRUE(kScreen);
    const std::string path =
        WriteFile(sldtest::scratchDir("small-screen") + "/show", StandInExecutable(SamplePayload()));
    sld::TFrmDemo form(path);
    EXPECT_FALSE(form.Ready());
    EXPECT_EQ(form.ErrorText(), "Program wymaga rozdzielczości 1024 x 768.");
    // Nothing is loaded: no frame definitions, no slide.
    EXPECT_TRUE(form.FrameDefs().empty());
    EXPECT_EQ(form.CommonFrame(), nullptr);
    EXPECT_TRUE(form.ScreenBitmap().isNull());
}

} // namespace
