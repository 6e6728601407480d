/*
 * Puts a TSpinButton on screen and checks the geometry of its two inner buttons, its default and
 * replaced glyphs, and the clicks that mouse, repeat timer and keyboard produce. Size cases run as
 * a parameterised suite, while the input tests share a fixture that shows the control and counts
 * its callbacks. Repeat ticks are called directly, so the results do not depend on real time
 * passing.
 */
#include "dialogs/SpinButton.h"

#include "dialogs/TimerSpeedButton.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace sld;

// Has to be declared in QRect's own namespace, since gtest finds it by argument-dependent lookup
// when a rectangle comparison fails.
void PrintTo(const QRect& r, std::ostream* os);

namespace {

struct SizeCase {
    const char* Name;
    // The size asked for; the control may end up wider, as the 10-pixel case shows.
    QSize Size;
    QRect Up;
    QRect Down;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.Name; }

class SpinButtonSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SpinButtonSizeTest, ButtonsShareTheHeightWithOneRowOverlap)
{
    const SizeCase& c = GetParam();
    TSpinButton spin;
    spin.resize(c.Size);
    spin.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(spin.UpButton()->geometry(), c.Up);
    EXPECT_EQ(spin.DownButton()->geometry(), c.Down);
}

// The upper button gets half the height rounded down, and the lower one starts a row before its
// end and takes the rest: for 17, the upper is 8 high, the lower starts at 7 and is 17 - 7 = 10
// high.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SpinButtonSizeTest,
    testing::Values(SizeCase{"SpinEditButton", {15, 17}, {0, 0, 15, 8}, {0, 7, 15, 10}},
                    SizeCase{"Default", {20, 25}, {0, 0, 20, 12}, {0, 11, 20, 14}},
                    SizeCase{"NarrowWidenedTo15", {10, 20}, {0, 0, 15, 10}, {0, 9, 15, 11}}),
    [](const testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.Name); });

TEST(SpinButton, DefaultGlyphsAreOurSixteenColourPictures)
{
    for (const char* name : {":/dialogs/REALSPINUP", ":/dialogs/REALSPINDOWN"}) {
        TSpinButton spin;   // registers the resources
        const QImage image(QString::fromLatin1(name));
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), QSize(9, 6)) << name;
        EXPECT_LE(image.colorCount(), 16) << name;
        // QImage reports 0 colours for an image without a palette, which the upper bound alone
        // would let through.
        EXPECT_GT(image.colorCount(), 0) << name;
    }
    TSpinButton spin;
    EXPECT_EQ(spin.UpGlyph().size(), QSize(9, 6));
    EXPECT_EQ(spin.UpNumGlyphs(), 1);
    QPixmap own(18, 6);
    own.fill(Qt::red);
    spin.SetUpGlyph(own);
    spin.SetUpNumGlyphs(2);
    EXPECT_EQ(spin.UpGlyph().width(), 18);
    // A null pixmap brings back the default picture and also resets the glyph count from 2 to 1.
    spin.SetUpGlyph(QPixmap());
    EXPECT_EQ(spin.UpGlyph().size(), QSize(9, 6));
    EXPECT_EQ(spin.UpNumGlyphs(), 1);
    // The arrow points up: its tip is in the top half of the picture.
    const QImage up = spin.UpGlyph().toImage();
    EXPECT_EQ(up.pixelColor(4, 1), QColor(Qt::black));
    EXPECT_NE(up.pixelColor(1, 1), QColor(Qt::black));
}

class SpinButtonClicks : public testing::Test {
protected:
    void SetUp() override
    {
        Spin.resize(15, 17);
        Spin.OnUpClick = [this](QObject* sender) {
            ++Ups;
            // Adds 1 only if the sender is the spin button itself, not its inner button.
            Senders += sender == &Spin;
        };
        Spin.OnDownClick = [this](QObject*) { ++Downs; };
        Spin.show();
        QCoreApplication::processEvents();
    }
    TSpinButton Spin;
    int Ups = 0, Downs = 0, Senders = 0;
};

// The repeat timer's ticks are driven by hand: a press, ticks at 200, 300
// and 400 ms, then the release at 450 ms.
TEST_F(SpinButtonClicks, HoldingRepeatsAfter200ThenEvery100AndOnRelease)
{
    TTimerSpeedButton* up = Spin.UpButton();
    QTest::mousePress(up, Qt::LeftButton);
    ASSERT_NE(up->RepeatTimer(), nullptr);
    EXPECT_TRUE(up->RepeatTimer()->isActive());
    EXPECT_EQ(up->RepeatTimer()->interval(), 200);
    EXPECT_EQ(Ups, 0);
    for (int tick = 1; tick <= 3; ++tick) {
        up->TimerExpired();
        EXPECT_EQ(up->RepeatTimer()->interval(), 100);
        EXPECT_EQ(Ups, tick);
    }
    QTest::mouseRelease(up, Qt::LeftButton);
    // Three ticks plus the release; the press alone counted nothing.
    EXPECT_EQ(Ups, 4);
    EXPECT_EQ(Senders, 4);
    EXPECT_FALSE(up->RepeatTimer()->isActive());
    EXPECT_EQ(Downs, 0);
}

TEST_F(SpinButtonClicks, ShortPressStepsOnceOnRelease)
{
    QTest::mouseClick(Spin.DownButton(), Qt::LeftButton);
    EXPECT_EQ(Downs, 1);
    EXPECT_EQ(Ups, 0);
    // A stray tick after the release clicks nothing.
    Spin.DownButton()->TimerExpired();
    EXPECT_EQ(Downs, 1);
}

TEST_F(SpinButtonClicks, KeysWhenTheSpinButtonHasTheFocus)
{
    Spin.setFocusPolicy(Qt::StrongFocus);
    QApplication::setActiveWindow(&Spin);
    // A widget has focus only while its window is active, so the key steps depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Spin));
    Spin.setFocus();
    ASSERT_TRUE(Spin.hasFocus());
    EXPECT_EQ(Spin.FocusedButton(), Spin.UpButton());
    EXPECT_TRUE(Spin.UpButton()->TimeBtnStates() & tbFocusRect);
    QTest::keyClick(&Spin, Qt::Key_Down);
    EXPECT_EQ(Downs, 1);
    EXPECT_EQ(Spin.FocusedButton(), Spin.DownButton());
    EXPECT_TRUE(Spin.DownButton()->TimeBtnStates() & tbFocusRect);
    EXPECT_FALSE(Spin.UpButton()->TimeBtnStates() & tbFocusRect);
    // Space clicks the button that Down has just made the focused one.
    QTest::keyClick(&Spin, Qt::Key_Space);
    EXPECT_EQ(Downs, 2);
    QTest::keyClick(&Spin, Qt::Key_Up);
    EXPECT_EQ(Ups, 1);
    EXPECT_EQ(Spin.FocusedButton(), Spin.UpButton());
    Spin.clearFocus();
    EXPECT_FALSE(Spin.UpButton()->TimeBtnStates() & tbFocusRect);
}

TEST_F(SpinButtonClicks, WithoutTabStopTheFocusedButtonStays)
{
    // Unlike the previous test, no focus policy is set here, so the request leaves the upper
    // button focused.
    Spin.SetFocusBtn(Spin.DownButton());
    EXPECT_EQ(Spin.FocusedButton(), Spin.UpButton());
}

} // namespace
