// Held keys: a held key repeats faster than a transition ends, and every
// repeat cuts the running one short. End, Home, Backspace and Enter held for
// a thousand repeats: one slide change runs inside another at most, the stack
// stays where the first presses left it, and the slide the last press asked
// for is the one on show. Ctrl+F5 among the repeats still opens its dialog
// inside the step, and the typed slide, the last one asked for, follows when
// that step ends.
#include "NavigationFixture.h"
#include "../../dialogs/ModalDriver.h"
#include "dialogs/RealSpinEdit.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace navtest;
using dialogstest::WhenModal;

const bool kScreen = UseScreen("screen-1024x768.json");

constexpr int kPresses = 1000;
constexpr int kSlides = kPresses + 1;  // room for a thousand single steps
constexpr int kLast = kSlides - 1;
constexpr int kTransitionSteps = 101;

// One repeat of a held key as the keyboard delivers it, a release and a
// press both marked as repeats, queued for the next event run.
void PostRepeat(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true));
    QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(), true));
}

// How deep the slide changes went, sampled at every transition step.
class DepthGauge {
public:
    explicit DepthGauge(const TFrmDemo& form) : FForm(form) {}
    int Changes = 0;               // most slide changes in progress at once
    std::ptrdiff_t Stack = 0;      // most stack in use below the test, in bytes
    std::ptrdiff_t EarlyStack = 0; // the same over the first ten presses

    // From the test's own frame: the stack is measured below it.
    void SetBase(const void* base) { FBase = reinterpret_cast<std::uintptr_t>(base); }
    void Sample(int presses)
    {
        const char here = 0;
        const auto used = std::ptrdiff_t(FBase - reinterpret_cast<std::uintptr_t>(&here));
        Changes = std::max(Changes, TFrmDemoProbe::SlideChanges(FForm));
        Stack = std::max(Stack, used);
        if (presses <= 10)
            EarlyStack = std::max(EarlyStack, used);
    }

private:
    const TFrmDemo& FForm;
    std::uintptr_t FBase = 0;
};

struct HeldCase {
    const char* Name;
    Qt::Key Key;
    int From;   // the slide on show when the key goes down
    int Slide;  // the slide the last press asks for
};
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.Name; }

class HeldKey : public PlayerWindow, public testing::WithParamInterface<HeldCase> {};

TEST_P(HeldKey, ThousandRepeatsNestOnceAndEndOnTheLastRequest)
{
    ASSERT_TRUE(kScreen);
    const HeldCase& c = GetParam();
    Open(ColourShow(kSlides));
    Form->ShowSlide(c.From);

    const char base = 0;
    DepthGauge gauge(*Form);
    gauge.SetBase(&base);
    int presses = 1;  // the key going down
    Clock.Arm([&](int) {
        gauge.Sample(presses);
        if (presses < kPresses) {
            PostRepeat(c.Key);
            ++presses;
        }
    });
    QTest::keyPress(QApplication::focusWidget(), c.Key);
    Clock.OnSleep = {};
    QTest::keyRelease(QApplication::focusWidget(), c.Key);

    ASSERT_EQ(presses, kPresses);
    RecordProperty("SlideChanges", gauge.Changes);
    RecordProperty("StackBytes", int(gauge.Stack));
    // Each repeat ends the transition it arrives in after that step; the
    // last change runs its whole transition.
    EXPECT_EQ(Clock.Sleeps, kPresses - 1 + kTransitionSteps);
    EXPECT_EQ(gauge.Changes, 2) << "one slide change inside another, never deeper";
    EXPECT_LE(gauge.Stack, gauge.EarlyStack) << "the stack grew with the presses";
    EXPECT_EQ(TFrmDemoProbe::SlideChanges(*Form), 0);
    EXPECT_EQ(Form->SlideIndex(), c.Slide);
    EXPECT_EQ(Kept(), SlideColour(c.Slide));
    EXPECT_EQ(Shown(1000, 10), SlideColour(c.Slide));
    EXPECT_EQ(Form->LblProgress->text(), QStringLiteral("Slajd: %1 / %2").arg(c.Slide + 1).arg(kSlides));
    EXPECT_TRUE(TFrmDemoProbe::TransitionDone(*Form));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HeldKey,
    testing::Values(HeldCase{"End", Qt::Key_End, 0, kLast}, HeldCase{"Home", Qt::Key_Home, kLast, 0},
                    // One slide back, or on by Enter on the focused Next, per press.
                    HeldCase{"Backspace", Qt::Key_Backspace, kLast, kLast - kPresses},
                    HeldCase{"EnterOnNext", Qt::Key_Return, 0, kPresses},
                    // A remote's held arrows page as Next and Back do.
                    HeldCase{"PageDown", Qt::Key_PageDown, 0, kPresses},
                    HeldCase{"PageUp", Qt::Key_PageUp, kLast, kLast - kPresses}),
    [](const testing::TestParamInfo<HeldCase>& i) { return std::string(i.param.Name); });

TEST_F(PlayerWindow, CtrlF5AmongHeldEndRepeatsShowsTheTypedSlideWhenItsStepEnds)
{
    constexpr int kRepeats = 10;
    Open(ColourShow(5));
    WhenModal([](QDialog& d) {
        auto* edit = d.findChild<TRealSpinEdit*>();
        QTest::keyClicks(edit, QStringLiteral("3"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    DepthGauge gauge(*Form);
    const char base = 0;
    gauge.SetBase(&base);
    Clock.Arm([&](int n) {
        gauge.Sample(n);
        if (n < kRepeats) {
            PostRepeat(Qt::Key_End);
        } else if (n == kRepeats) {
            // One more repeat, then End let go and Ctrl+F5 pressed, all in
            // this step's event run: the dialog opens in it, and the slide
            // typed replaces the one the repeat asked for.
            PostRepeat(Qt::Key_End);
            QWidget* focus = QApplication::focusWidget();
            QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_End, Qt::NoModifier));
            QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::ControlModifier));
        }
    });
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_End);
    Clock.OnSleep = {};

    // The End changes one step each, the step of the dialog, then slide 2's
    // whole transition: the one the dialog interrupted did not go on.
    EXPECT_EQ(Clock.Sleeps, kRepeats + 1 + kTransitionSteps);
    EXPECT_LE(gauge.Changes, 2);
    EXPECT_EQ(Form->SlideIndex(), 2);
    EXPECT_EQ(Kept(), SlideColour(2));
    EXPECT_EQ(Shown(1000, 10), SlideColour(2));
    EXPECT_EQ(Form->LblProgress->text(), QStringLiteral("Slajd: 3 / 5"));
}

} // namespace
