// The keys a presentation remote sends, in the real player window: Page Down
// and Page Up page like Next and Back, Escape ends the show like End, B and
// the full stop blank the window to black and bring the slide back, on the
// first, a middle and the last slide. The keys the window always had keep
// their meaning (NavigationTest), also while the window is blanked.
#include "NavigationFixture.h"

#include <QKeyEvent>
#include <QToolButton>

namespace {

using namespace navtest;

const bool kScreen = UseScreen("screen-1024x768.json");

constexpr int kSlides = 5;
constexpr int kMiddle = 2;
constexpr int kLast = kSlides - 1;

struct RemoteKeyCase {
    const char* Name;
    int From;                    // the slide on show before the key
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    int Slide;                   // the slide on show afterwards
    int PassedOn;                // presses of Key that reached the focused control
    bool Closed = false;         // the window has closed
    bool Blanked = false;        // the window is black
};
void PrintTo(const RemoteKeyCase& c, std::ostream* os) { *os << c.Name; }

class RemoteKeys : public PlayerWindow, public testing::WithParamInterface<RemoteKeyCase> {};

TEST_P(RemoteKeys, SlideAfterwards)
{
    ASSERT_TRUE(kScreen);
    const RemoteKeyCase& c = GetParam();
    Open(ColourShow(kSlides));
    if (c.From != 0)
        Form->ShowSlide(c.From);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    KeyCounter counter(focus, c.Key);
    Key(c.Key, c.Mods);
    QApplication::processEvents();
    EXPECT_EQ(Form->SlideIndex(), c.Slide);
    EXPECT_EQ(Kept(), SlideColour(c.Slide));
    EXPECT_EQ(Form->isVisible(), !c.Closed);
    EXPECT_EQ(Form->Blanked(), c.Blanked);
    EXPECT_EQ(counter.Presses, c.PassedOn);
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

INSTANTIATE_TEST_SUITE_P(
    FirstMiddleLast, RemoteKeys,
    testing::Values(
        RemoteKeyCase{"FirstPageDownNext", 0, Qt::Key_PageDown, kNone, 1, 0},
        RemoteKeyCase{"FirstPageUpConsumed", 0, Qt::Key_PageUp, kNone, 0, 0},
        RemoteKeyCase{"FirstEscapeCloses", 0, Qt::Key_Escape, kNone, 0, 0, true},
        RemoteKeyCase{"FirstBBlanks", 0, Qt::Key_B, kNone, 0, 0, false, true},
        RemoteKeyCase{"MiddlePageDownNext", kMiddle, Qt::Key_PageDown, kNone, kMiddle + 1, 0},
        RemoteKeyCase{"MiddleShiftPageDownNext", kMiddle, Qt::Key_PageDown, kShift, kMiddle + 1, 0},
        RemoteKeyCase{"MiddlePageUpBack", kMiddle, Qt::Key_PageUp, kNone, kMiddle - 1, 0},
        RemoteKeyCase{"MiddleCtrlPageDownPassedOn", kMiddle, Qt::Key_PageDown, kCtrl, kMiddle, 1},
        RemoteKeyCase{"MiddleCtrlEscapePassedOn", kMiddle, Qt::Key_Escape, kCtrl, kMiddle, 1},
        RemoteKeyCase{"MiddleFullStopBlanks", kMiddle, Qt::Key_Period, kNone, kMiddle, 0, false, true},
        RemoteKeyCase{"MiddleCtrlBPassedOn", kMiddle, Qt::Key_B, kCtrl, kMiddle, 1},
        RemoteKeyCase{"LastPageDownConsumed", kLast, Qt::Key_PageDown, kNone, kLast, 0},
        RemoteKeyCase{"LastPageUpBack", kLast, Qt::Key_PageUp, kNone, kLast - 1, 0},
        RemoteKeyCase{"LastEscapeCloses", kLast, Qt::Key_Escape, kNone, kLast, 0, true},
        RemoteKeyCase{"LastBBlanks", kLast, Qt::Key_B, kNone, kLast, 0, false, true}),
    [](const testing::TestParamInfo<RemoteKeyCase>& i) { return std::string(i.param.Name); });

// The whole window as it would reach the screen.
QImage WindowImage(QWidget& window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct BlankCase {
    const char* Name;
    Qt::Key On;   // blanks the window
    Qt::Key Off;  // shows the slide again
};
void PrintTo(const BlankCase& c, std::ostream* os) { *os << c.Name; }

class Blank : public PlayerWindow, public testing::WithParamInterface<BlankCase> {};

TEST_P(Blank, AllBlackThenTheSlideAgain)
{
    ASSERT_TRUE(kScreen);
    const BlankCase& c = GetParam();
    Open(ColourShow(kSlides));
    Form->ShowSlide(kMiddle);
    const QImage before = WindowImage(*Form);
    const QRect all(QPoint(0, 0), before.size());
    ASSERT_EQ(all.size(), QSize(1024, 768));

    Key(c.On);
    EXPECT_TRUE(Form->Blanked());
    const QImage black = WindowImage(*Form);
    EXPECT_EQ(sldtest::countColour(black, all, qRgb(0, 0, 0)), 1024 * 768)
        << "the buttons and the slide are not all covered";

    Key(c.Off);
    EXPECT_FALSE(Form->Blanked());
    EXPECT_TRUE(sldtest::imagesMatch(WindowImage(*Form), before, {0, 0},
                                     QString("remote-keys-unblanked-%1").arg(c.Name)));
    EXPECT_EQ(Form->SlideIndex(), kMiddle);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Blank,
    testing::Values(BlankCase{"BThenB", Qt::Key_B, Qt::Key_B},
                    BlankCase{"FullStopThenFullStop", Qt::Key_Period, Qt::Key_Period},
                    BlankCase{"BThenFullStop", Qt::Key_B, Qt::Key_Period},
                    BlankCase{"FullStopThenB", Qt::Key_Period, Qt::Key_B}),
    [](const testing::TestParamInfo<BlankCase>& i) { return std::string(i.param.Name); });

TEST_F(PlayerWindow, HeldBBlanksOnceAndPagingGoesOnBeneathTheBlack)
{
    ASSERT_TRUE(kScreen);
    Open(ColourShow(kSlides));
    // A held B: its first press blanks, its repeats neither toggle nor
    // reach the focused button.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    KeyCounter counter(focus, Qt::Key_B);
    QTest::keyPress(focus, Qt::Key_B);
    for (int i = 0; i < 5; ++i) {
        // A held key's repeats, as the keyboard sends them.
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, "b", true));
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b", true));
    }
    QApplication::processEvents();
    EXPECT_EQ(counter.Presses, 0);
    EXPECT_TRUE(Form->Blanked());
    QTest::keyRelease(focus, Qt::Key_B);

    // The keys keep their meaning beneath the black, which stays.
    Key(Qt::Key_PageDown);
    Key(Qt::Key_End);
    EXPECT_EQ(Form->SlideIndex(), kLast);
    EXPECT_EQ(Kept(), SlideColour(kLast));
    EXPECT_TRUE(Form->Blanked());
    EXPECT_EQ(sldtest::countColour(WindowImage(*Form), QRect(0, 0, 1024, 768), qRgb(0, 0, 0)),
              1024 * 768);
}

TEST_F(PlayerWindow, PageDownDoesNothingInAutoModeAsNextIsDisabled)
{
    ASSERT_TRUE(kScreen);
    Open(ColourShow(kSlides));
    QTest::mouseClick(Form->BtnAutoMode, Qt::LeftButton);
    ASSERT_TRUE(Form->BtnAutoMode->isChecked());
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Form->SlideIndex(), 0);
    Key(Qt::Key_End);  // the table's keys still work
    EXPECT_EQ(Form->SlideIndex(), kLast);
}

} // namespace
