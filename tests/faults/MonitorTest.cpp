// A screen of two monitors side by side (RandR monitors cut out of one wide
// Xvfb screen): the show covers the monitor under the mouse pointer and only
// that one, asking for the full-screen state; the go-to-slide dialog comes
// up above it, in the middle of that monitor, with the keyboard; B blanks
// that monitor to black, Page Down moves on beneath the black, and the full
// stop brings the show back; Escape ends it. Bare and under openbox.
#include "ImageCompare.h"
#include "XvfbShow.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace faults;

const QRect kLeft(0, 0, kWidth, kHeight);
const QRect kRight(kWidth, 0, kWidth, kHeight);

struct TMonitorCase {
    const char* Name;
    TDesktop Desktop;
    QRect Under;  // the monitor the pointer is on when the show starts
    QRect Other;
};

void PrintTo(const TMonitorCase& c, std::ostream* os) { *os << c.Name; }

class TwoMonitors : public testing::TestWithParam<TMonitorCase> {};

QString Point(QPoint p)
{
    return QString("%1 %2").arg(p.x()).arg(p.y());
}

// The share of the pixels in `rect` of a and b that differ.
int Differing(const QImage& a, const QImage& b, const QRect& rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST_P(TwoMonitors, TheShowCoversTheMonitorUnderThePointer)
{
    const TMonitorCase& c = GetParam();
    QStringList tools{"xrandr", "xsetroot"};
    if (c.Desktop == TDesktop::Openbox)
        tools << "openbox";
    if (const QString tool = MissingTool(tools); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir(QString("faults-two-monitors-%1").arg(c.Name));
    QString error;
    const QString show = PackShow(dir, ThreeColourShow(dir, "Dwa monitory"), "show", &error);
    ASSERT_FALSE(show.isEmpty()) << error.toStdString();

    // The pointer stays put on its monitor, where the keys go and the
    // dialog comes up. The desktop is a colour no slide and no blanking
    // shows, so the other monitor is seen to be left alone.
    const TRun run = RunOnXvfb(dir, show, QString(R"SH(
keyat="%1"
xsetroot -solid '#3070b0'
xdotool mousemove $keyat
sleep 0.3
shot empty
start
props shown
shot shown
key ctrl+F5
sleep 1
props dialog
shot dialog
key Escape
settle
key b
sleep 0.3
key Next
sleep 1.5
shot blank
key period
settle
shot unblank
key Escape
finish 20
)SH").arg(Point(c.Under.center())),
                               {}, TXServer{c.Desktop, {2 * kWidth, kHeight}, {kLeft, kRight}});
    ASSERT_TRUE(run.finished) << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadText(dir + "/status"), "0") << "Escape did not end the show";

    // On show: on its monitor only, full screen.
    const TWindowList shown = ReadWindows(dir, "shown");
    ASSERT_EQ(shown.Windows.size(), 1u);
    const TXWindow& player = shown.Windows[0];
    EXPECT_EQ(player.Geometry, c.Under);
    EXPECT_TRUE(player.States.contains("_NET_WM_STATE_FULLSCREEN")) << player.States.join(", ");
    const QImage empty(dir + "/empty.png"), shot(dir + "/shown.png");
    ASSERT_EQ(shot.size(), QSize(2 * kWidth, kHeight));
    ASSERT_EQ(empty.size(), shot.size());
    const QImage slide1 = Render(show, 1, dir + "/expected-1.png");
    EXPECT_TRUE(sldtest::imagesMatch(WithoutButtons(shot.copy(c.Under)), WithoutButtons(slide1),
                                     {0, 0}, QString("faults-two-monitors-%1-shown").arg(c.Name)));
    EXPECT_EQ(Differing(shot, empty, c.Other), 0) << "the show reaches onto the other monitor";

    // The dialog: above the show, in the middle of its monitor, with the
    // keyboard; the show stays where it was.
    const TWindowList withDialog = ReadWindows(dir, "dialog");
    ASSERT_EQ(withDialog.Windows.size(), 2u);
    const TXWindow* owner = withDialog.Player();
    const TXWindow* dialog = withDialog.Dialog();
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(owner->Geometry, c.Under);
    EXPECT_EQ(dialog->TransientFor, owner->Id);
    EXPECT_EQ(withDialog.Focus, dialog->Id) << "the keyboard is not in the dialog";
    EXPECT_TRUE(c.Under.contains(dialog->Geometry)) << "the dialog is off the show's monitor";
    const QPoint off = dialog->Geometry.center() - c.Under.center();
    // A title bar of openbox's theme moves the client area down a little.
    EXPECT_LE(std::abs(off.x()), 8) << "the dialog is not centred on the monitor";
    EXPECT_LE(std::abs(off.y()), 24) << "the dialog is not centred on the monitor";
    const QImage dialogShot(dir + "/dialog.png");
    ASSERT_EQ(dialogShot.size(), shot.size());
    const int area = dialog->Geometry.width() * dialog->Geometry.height();
    EXPECT_GT(Differing(dialogShot, shot, dialog->Geometry) * 2, area)
        << "the dialog's pixels are not on the screen";

    // Blanked, and Page Down beneath the black: that monitor all black, the
    // other one as it was.
    const QImage blank(dir + "/blank.png");
    ASSERT_EQ(blank.size(), shot.size());
    EXPECT_EQ(sldtest::countColour(blank, c.Under, qRgb(0, 0, 0)), kWidth * kHeight);
    EXPECT_EQ(Differing(blank, empty, c.Other), 0);
    // And back: the slide Page Down moved on to, and the buttons again.
    const QImage unblank(dir + "/unblank.png");
    ASSERT_EQ(unblank.size(), shot.size());
    const QImage slide2 = Render(show, 2, dir + "/expected-2.png");
    EXPECT_TRUE(sldtest::imagesMatch(WithoutButtons(unblank.copy(c.Under)), WithoutButtons(slide2),
                                     {0, 0}, QString("faults-two-monitors-%1-unblanked").arg(c.Name)));
    const QRect panel = ButtonPanel().translated(c.Under.topLeft());
    EXPECT_GT(Differing(unblank, blank, panel) * 2, panel.width() * panel.height())
        << "the buttons are not back";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TwoMonitors,
    testing::Values(TMonitorCase{"OpenboxPointerOnTheRight", TDesktop::Openbox, kRight, kLeft},
                    TMonitorCase{"OpenboxPointerOnTheLeft", TDesktop::Openbox, kLeft, kRight},
                    TMonitorCase{"BarePointerOnTheRight", TDesktop::Bare, kRight, kLeft}),
    [](const testing::TestParamInfo<TMonitorCase>& i) { return std::string(i.param.Name); });

} // namespace
