// On a bare X server (no window manager) nobody hands the keyboard back to
// the player when its go-to-slide dialog closes: the player asks for it
// itself, so the keys keep working after Ctrl+F5.
#include "ImageCompare.h"
#include "XvfbShow.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace faults;

TEST(KeyboardAfterDialog, NextByKeyWorksAfterGoToSlide)
{
    if (const QString tool = MissingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir("faults-keyboard-after-dialog");
    const QJsonObject manifest = ThreeColourShow(dir, "Klawiatura po oknie");
    QString error;
    const QString show = PackShow(dir, manifest, "show", &error);
    ASSERT_FALSE(show.isEmpty()) << error.toStdString();

    // Ctrl+F5, 2, Enter: slide 2; then Alt+D by keyboard alone: slide 3.
    const TRun run = RunOnXvfb(dir, show, R"SH(
start
key ctrl+F5
sleep 1
xdotool type 2
key Return
settle
key alt+d
settle
shot after-next
endbutton
finish 20
)SH");
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QImage shot(dir + "/after-next.png");
    const QImage expected = Render(show, 3, dir + "/expected-3.png");
    ASSERT_EQ(shot.size(), QSize(kWidth, kHeight));
    EXPECT_TRUE(sldtest::imagesMatch(WithoutButtons(shot), WithoutButtons(expected), {0, 0},
                                     "faults-keyboard-after-dialog"))
        << "Alt+D after the dialog did not reach the player";
}

} // namespace
