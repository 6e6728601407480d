// The player on a desktop of two monitors (the offscreen platform's "Left",
// 1024 x 768 at (0, 0), and "Right", 1280 x 1024 beside it), the show's
// monitor chosen as start-up does: the wait form, the player window and its
// dialogs are on that monitor, and the slides are composed at its size.
#include "../ShowFixture.h"
#include "../../dialogs/ModalDriver.h"
#include "ImageCompare.h"
#include "app/FrmDemo.h"
#include "app/WaitForm.h"
#include "dialogs/MessageForm.h"
#include "platform/window/MainWindow.h"
#include "platform/window/ShowScreen.h"

#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

using namespace showfixture;

const bool kScreen = UseScreen("screen-two-monitors.json");

struct TMonitorCase {
    const char* Name;
    int Index;     // the choice
    QRect Monitor; // the chosen monitor's geometry
};

void PrintTo(const TMonitorCase& c, std::ostream* os) { *os << c.Name; }

class ChosenMonitor : public testing::TestWithParam<TMonitorCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kScreen);
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        ASSERT_NE(sld::ChooseShowScreen(GetParam().Index), nullptr);
    }
};

TEST_P(ChosenMonitor, TheWaitFormIsCentredOnIt)
{
    sld::ShowWaitForm();
    ASSERT_NE(sld::WaitForm(), nullptr);
    const QPoint off = sld::WaitForm()->geometry().center() - GetParam().Monitor.center();
    sld::FreeWaitForm();
    EXPECT_LE(off.manhattanLength(), 2);
}

TEST_P(ChosenMonitor, ThePlayerCoversItFullScreenAndComposesAtItsSize)
{
    const QString dir = sldtest::scratchDir(QString("chosen-monitor-%1").arg(GetParam().Name));
    sld::TFrmDemo form(WriteFile(dir + "/show", StandInExecutable(SamplePayload())));
    ASSERT_TRUE(form.Ready()) << form.ErrorText();
    form.show();
    EXPECT_EQ(form.geometry(), GetParam().Monitor);
    EXPECT_TRUE(form.windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(form.ScreenBitmap().size(), GetParam().Monitor.size());
}

TEST_P(ChosenMonitor, AMessageIsCentredOnIt)
{
    QRect shown;
    dialogstest::WhenModal([&shown](QDialog& d) {
        shown = d.geometry();
        d.done(0);
    });
    sld::ShowMessageDialog("Komunikat", sld::dkInformation, {sld::dbOK}, 0);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_LE((shown.center() - GetParam().Monitor.center()).manhattanLength(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChosenMonitor,
    testing::Values(TMonitorCase{"Left", 0, QRect(0, 0, 1024, 768)},
                    TMonitorCase{"Right", 1, QRect(1024, 0, 1280, 1024)}),
    [](const testing::TestParamInfo<TMonitorCase>& i) { return std::string(i.param.Name); });

} // namespace
