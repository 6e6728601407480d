// The go-to-slide dialog (Ctrl+F5) comes up over the player window with the
// keyboard in it, on a bare X server and under a window manager; when it
// closes, the keys reach the player again: on a bare X server nobody hands
// the keyboard back, so the player asks for it itself.
#include "ImageCompare.h"
#include "XvfbShow.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace faults;

class KeyboardAfterDialog : public testing::TestWithParam<TDesktop> {};

TEST_P(KeyboardAfterDialog, DialogOverThePlayerThenNextByKeyWorks)
{
    const TDesktop desktop = GetParam();
    const QStringList wm = desktop == TDesktop::Openbox ? QStringList{"openbox"} : QStringList{};
    if (const QString tool = MissingTool(wm); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir =
        sldtest::scratchDir(QString("faults-keyboard-after-dialog-%1").arg(DesktopName(desktop)));
    const QJsonObject manifest = ThreeColourShow(dir, "Klawiatura po oknie");
    QString error;
    const QString show = PackShow(dir, manifest, "show", &error);
    ASSERT_FALSE(show.isEmpty()) << error.toStdString();

    // Ctrl+F5 over slide 1, 2, Enter: slide 2; then Alt+D by keyboard
    // alone: slide 3.
    const TRun run = RunOnXvfb(dir, show, R"SH(
start
key ctrl+F5
sleep 1
props dialog
shot dialog
xdotool type 2
key Return
settle
key alt+d
settle
shot after-next
endbutton
finish 20
)SH",
                               {}, TXServer{desktop});
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    // The dialog's caption is empty, and stays so.
    const QImage slide1 = Render(show, 1, dir + "/expected-1.png");
    ExpectDialogOverPlayer(ReadWindows(dir, "dialog"), QImage(dir + "/dialog.png"), slide1, "",
                           false);

    const QImage shot(dir + "/after-next.png");
    const QImage expected = Render(show, 3, dir + "/expected-3.png");
    ASSERT_EQ(shot.size(), QSize(kWidth, kHeight));
    EXPECT_TRUE(sldtest::imagesMatch(WithoutButtons(shot), WithoutButtons(expected), {0, 0},
                                     QString("faults-keyboard-after-dialog-%1")
                                         .arg(DesktopName(desktop))))
        << "Alt+D after the dialog did not reach the player";
}

INSTANTIATE_TEST_SUITE_P(Faults, KeyboardAfterDialog, testing::ValuesIn(kDesktops),
                         [](const testing::TestParamInfo<TDesktop>& i) {
                             return std::string(DesktopName(i.param));
                         });

} // namespace
