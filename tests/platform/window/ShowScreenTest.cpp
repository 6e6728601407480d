// The show's monitor on a screen of two (the offscreen platform's "Left",
// 1024 x 768 at (0, 0), and "Right", 1280 x 1024 beside it): a monitor
// chosen by index, else the one under the mouse pointer; and the window
// covering it, full screen.
#include "platform/window/FullScreen.h"
#include "platform/window/ShowScreen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Before the test's application object exists.
const bool kTwoScreens = [] {
    const std::string spec = std::string("offscreen:configfile=") + SLD_SOURCE_DIR +
                             "/tests/platform/window/two-screens.json";
    setenv("QT_QPA_PLATFORM", spec.c_str(), 1);
    return true;
}();

struct TChoiceCase {
    const char* Name;
    int Index;        // the choice
    QPoint Pointer;   // where the mouse pointer is
    const char* Chosen;
};

void PrintTo(const TChoiceCase& c, std::ostream* os) { *os << c.Name; }

class ChooseShowScreen : public testing::TestWithParam<TChoiceCase> {};

TEST_P(ChooseShowScreen, IsTheIndexedMonitorElseTheOneUnderThePointer)
{
    ASSERT_TRUE(kTwoScreens);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const TChoiceCase& c = GetParam();
    QCursor::setPos(c.Pointer);
    ASSERT_EQ(QCursor::pos(), c.Pointer);
    QScreen* chosen = sld::ChooseShowScreen(c.Index);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->name(), QString::fromLatin1(c.Chosen));
    EXPECT_EQ(sld::ShowScreen(), chosen);
}

const QPoint kOnLeft(100, 100);
const QPoint kOnRight(1500, 300);

INSTANTIATE_TEST_SUITE_P(
    Rows, ChooseShowScreen,
    testing::Values(TChoiceCase{"FirstByIndex", 0, kOnRight, "Left"},
                    TChoiceCase{"SecondByIndex", 1, kOnLeft, "Right"},
                    TChoiceCase{"UnderThePointerOnTheRight", sld::kScreenUnderPointer, kOnRight, "Right"},
                    TChoiceCase{"UnderThePointerOnTheLeft", sld::kScreenUnderPointer, kOnLeft, "Left"},
                    TChoiceCase{"NoSuchMonitorUnderThePointer", 2, kOnRight, "Right"},
                    TChoiceCase{"NegativeUnderThePointer", -7, kOnLeft, "Left"}),
    [](const testing::TestParamInfo<TChoiceCase>& i) { return std::string(i.param.Name); });

TEST(CoverMonitor, TheWindowTakesTheMonitorsGeometryAndTheFullScreenState)
{
    ASSERT_TRUE(kTwoScreens);
    QScreen* right = QGuiApplication::screens().value(1);
    ASSERT_NE(right, nullptr);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(300, 200);
    sld::CoverMonitor(&window, right);
    window.show();
    EXPECT_EQ(window.geometry(), QRect(1024, 0, 1280, 1024));
    EXPECT_EQ(window.screen(), right);
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
}

} // namespace
