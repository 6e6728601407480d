// Paging through a show in the real player window: the buttons and keys at
// both ends, a click during a transition, auto mode, Next while busy, the
// go-to-slide command, the progress text and a damaged slide in the middle.
#include "NavigationFixture.h"
#include "../../dialogs/ModalDriver.h"
#include "dialogs/RealSpinEdit.h"
#include "text/FormatSettings.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

using namespace navtest;
using dialogstest::AnswerMessageWithOk;
using dialogstest::WhenModal;

const bool kScreen = UseScreen("screen-1024x768.json");
const char* const kMessage100 = "Niewłaściwy lub uszkodzony plik danych !";

// ------------------------------------------------------- buttons and keys

// A click on a button (Key 0) or a key typed to the focused control.
struct KeyCase {
    const char* Name;
    bool AtLast;                             // start on the last slide, else on the first
    QPushButton* TFrmDemo::*Button;          // clicked with the mouse, or null
    int Key;
    Qt::KeyboardModifiers Mods;
    int Slide;                               // the slide on show afterwards
    int PassedOn;                            // presses of Key that reached the focused control
    bool Closed = false;                     // the window has closed
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Name; }

class ButtonsAndKeys : public PlayerWindow, public testing::WithParamInterface<KeyCase> {};

constexpr int kSlides = 5;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

TEST_P(ButtonsAndKeys, SlideAfterwards)
{
    ASSERT_TRUE(kScreen);
    const KeyCase& c = GetParam();
    Open(ColourShow(kSlides));
    if (c.AtLast)
        Form->ShowSlide(kSlides - 1);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    KeyCounter counter(focus, c.Key);
    if (c.Button)
        QTest::mouseClick((*Form).*c.Button, Qt::LeftButton);
    else
        Key(Qt::Key(c.Key), c.Mods);
    QApplication::processEvents();
    EXPECT_EQ(Form->SlideIndex(), c.Slide);
    EXPECT_EQ(Shown(), SlideColour(c.Slide));
    EXPECT_EQ(Kept(), SlideColour(c.Slide));
    EXPECT_EQ(Form->isVisible(), !c.Closed);
    if (!c.Button) {
        EXPECT_EQ(counter.Presses, c.PassedOn);
    }
}

constexpr int kLast = kSlides - 1;
QPushButton* TFrmDemo::* const kBack = &TFrmDemo::BtnWstecz;
QPushButton* TFrmDemo::* const kNext = &TFrmDemo::BtnDalej;

INSTANTIATE_TEST_SUITE_P(
    AtTheEnds, ButtonsAndKeys,
    testing::Values(
        KeyCase{"FirstBackClickIgnored", false, kBack, 0, kNone, 0, 0},
        KeyCase{"FirstNextClick", false, kNext, 0, kNone, 1, 0},
        KeyCase{"FirstAltWPassedOn", false, nullptr, Qt::Key_W, kAlt, 0, 1},
        KeyCase{"FirstAltD", false, nullptr, Qt::Key_D, kAlt, 1, 0},
        KeyCase{"FirstLetterD", false, nullptr, Qt::Key_D, kNone, 1, 0},
        KeyCase{"FirstLetterWPassedOn", false, nullptr, Qt::Key_W, kNone, 0, 1},
        KeyCase{"FirstEnterOnNext", false, nullptr, Qt::Key_Return, kNone, 1, 1},
        KeyCase{"FirstSpaceOnNext", false, nullptr, Qt::Key_Space, kNone, 1, 1},
        KeyCase{"FirstBackspaceConsumed", false, nullptr, Qt::Key_Backspace, kNone, 0, 0},
        KeyCase{"FirstHome", false, nullptr, Qt::Key_Home, kNone, 0, 1},
        KeyCase{"FirstEnd", false, nullptr, Qt::Key_End, kNone, kLast, 1},
        KeyCase{"FirstF5WithoutCtrl", false, nullptr, Qt::Key_F5, kNone, 0, 1},
        KeyCase{"FirstShiftAloneIgnored", false, nullptr, Qt::Key_Shift, kNone, 0, 1},
        KeyCase{"LastNextClickIgnored", true, kNext, 0, kNone, kLast, 0},
        KeyCase{"LastBackClick", true, kBack, 0, kNone, kLast - 1, 0},
        KeyCase{"LastAltDPassedOn", true, nullptr, Qt::Key_D, kAlt, kLast, 1},
        KeyCase{"LastAltW", true, nullptr, Qt::Key_W, kAlt, kLast - 1, 0},
        KeyCase{"LastLetterW", true, nullptr, Qt::Key_W, kNone, kLast - 1, 0},
        KeyCase{"LastBackspaceConsumed", true, nullptr, Qt::Key_Backspace, kNone, kLast - 1, 0},
        KeyCase{"LastHome", true, nullptr, Qt::Key_Home, kNone, 0, 1},
        KeyCase{"LastEndShowsItAgain", true, nullptr, Qt::Key_End, kNone, kLast, 1},
        KeyCase{"LastEnterOnEndCloses", true, nullptr, Qt::Key_Return, kNone, kLast, 1, true},
        KeyCase{"LastSpaceOnEndCloses", true, nullptr, Qt::Key_Space, kNone, kLast, 1, true},
        KeyCase{"LastLetterKCloses", true, nullptr, Qt::Key_K, kNone, kLast, 0, true},
        KeyCase{"LastAltKCloses", true, nullptr, Qt::Key_K, kAlt, kLast, 0, true}),
    [](const testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.Name); });

TEST_F(PlayerWindow, ButtonsAndFocusAtTheEnds)
{
    Open(ColourShow(kSlides));
    EXPECT_FALSE(Form->BtnWstecz->isEnabled());
    EXPECT_TRUE(Form->BtnDalej->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Form->BtnDalej);
    Form->ShowSlide(2);
    EXPECT_TRUE(Form->BtnWstecz->isEnabled());
    EXPECT_TRUE(Form->BtnDalej->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Form->BtnDalej);
    Form->ShowSlide(kSlides - 1);
    EXPECT_TRUE(Form->BtnWstecz->isEnabled());
    EXPECT_FALSE(Form->BtnDalej->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Form->BtnKoniec);
    // The Auto toggle never takes the focus.
    EXPECT_EQ(Form->BtnAutoMode->focusPolicy(), Qt::NoFocus);
}

TEST_F(PlayerWindow, MinimizeKeepsTheFocusOnNext)
{
    Open(ColourShow(kSlides));
    Form->ShowSlide(2);
    QTest::mouseClick(Form->BtnMinimize, Qt::LeftButton);
    EXPECT_TRUE(Form->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(Form->focusWidget(), Form->BtnDalej);
    EXPECT_EQ(Form->SlideIndex(), 2);
}

TEST_F(PlayerWindow, PlaybackIndicatorUntilASlideWithoutClip)
{
    Open(ColourShow(kSlides));
    const std::vector<QWidget*> cursorBearers{Form.get(),       Form->PnlAVI,   Form->BtnAutoMode,
                                              Form->BtnWstecz, Form->BtnDalej, Form->BtnKoniec,
                                              Form->BtnMinimize};
    TFrmDemoProbe::ShowPlaybackIndicator(*Form, true);
    EXPECT_TRUE(Form->ImgProjektor->isVisible());
    for (QWidget* w : cursorBearers)
        EXPECT_EQ(w->cursor().shape(), Qt::BusyCursor) << w->metaObject()->className();
    TFrmDemoProbe::TimerProjektorBlinkTimer(*Form);
    EXPECT_FALSE(Form->ImgProjektor->isVisible());
    TFrmDemoProbe::TimerProjektorBlinkTimer(*Form);
    EXPECT_TRUE(Form->ImgProjektor->isVisible());
    // A slide without a clip gets its transition with the indicator off.
    Form->ShowSlide(1);
    EXPECT_FALSE(Form->ImgProjektor->isVisible());
    for (QWidget* w : cursorBearers)
        EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor) << w->metaObject()->className();
    EXPECT_FALSE(Form->TimerProjektorBlink->isActive());
}

// ------------------------------------------------- a click inside a step

TEST_F(PlayerWindow, NextClickDuringStep50ShowsTheWholeSlideThenTheNextOne)
{
    Open(ColourShow(4));
    QImage atNestedStep0;
    const int drawsBefore = Form->PbxAll->CanvasDraws();
    Clock.Arm([&](int n) {
        if (n == 50) {
            // A real click, queued so that step 50's event run delivers it.
            const QPoint c = Form->BtnDalej->rect().center();
            const QPointF g = Form->BtnDalej->mapToGlobal(QPointF(c));
            QCoreApplication::postEvent(Form->BtnDalej, new QMouseEvent(QEvent::MouseButtonPress, QPointF(c), g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(Form->BtnDalej, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(c), g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        }
        if (n == 51)
            atNestedStep0 = Form->PbxAll->Backing().copy();
    });
    Form->BtnDalej->click();  // slide 0 -> 1, bands moving right
    Clock.Arm({});

    EXPECT_EQ(Form->SlideIndex(), 2);
    // Slide 1: bands 0 .. 50, then the whole slide at once; slide 2: its 101
    // bands and its final draw. The first transition does not draw again.
    EXPECT_EQ(Clock.Sleeps, 0);  // disarmed
    EXPECT_EQ(Form->PbxAll->CanvasDraws() - drawsBefore, 51 + 1 + 101 + 1);
    ASSERT_FALSE(atNestedStep0.isNull());
    // When slide 2's first band had been copied, the rest showed all of slide 1.
    EXPECT_EQ(sldtest::countColour(atNestedStep0, QRect(0, 0, 10, 700), SlideColour(2)), 10 * 700);
    EXPECT_EQ(sldtest::countColour(atNestedStep0, QRect(10, 0, 1014, 700), SlideColour(1)),
              1014 * 700);
    EXPECT_EQ(sldtest::countColour(Form->PbxAll->Backing(), QRect(0, 0, 1024, 700), SlideColour(2)),
              1024 * 700);
    EXPECT_EQ(Kept(), SlideColour(2));
    EXPECT_EQ(Form->LblProgress->text(), QStringLiteral("Slajd: 3 / 4"));
    EXPECT_TRUE(TFrmDemoProbe::TransitionDone(*Form));
}

TEST_F(PlayerWindow, FirstSlideIsNotPacedBeforeTheWindowIsShownButLaterOnesAre)
{
    // Open() counts from here: FormCreate composes slide 0 before show().
    Clock.Sleeps = 0;
    Open(ColourShow(3));
    EXPECT_EQ(Clock.Sleeps, 0) << "no paced steps for a window not yet on screen";
    EXPECT_TRUE(TFrmDemoProbe::TransitionDone(*Form));
    EXPECT_EQ(Shown(), SlideColour(0));
    EXPECT_EQ(Kept(), SlideColour(0));
    Form->BtnDalej->click();
    EXPECT_EQ(Clock.Sleeps, 101) << "a slide change in the shown window is revealed step by step";
    EXPECT_EQ(Shown(), SlideColour(1));
}

TEST_F(PlayerWindow, NextWhileBusyOnlyCutsTheTransitionShort)
{
    Open(ColourShow(4));
    bool doneAfterClick = false;
    Clock.Arm([&](int n) {
        if (n != 20)
            return;
        TFrmDemoProbe::SetBusy(*Form, true);
        Form->BtnDalej->click();
        doneAfterClick = TFrmDemoProbe::TransitionDone(*Form);
        TFrmDemoProbe::SetBusy(*Form, false);
    });
    Form->ShowSlide(1);
    EXPECT_EQ(Clock.Sleeps, 21);  // the transition ended after the click's step
    Clock.Arm({});
    EXPECT_TRUE(doneAfterClick);
    EXPECT_EQ(Form->SlideIndex(), 1);
    EXPECT_EQ(Shown(1000, 10), SlideColour(1));  // the whole slide, drawn at once
}

// ------------------------------------------------------------- auto mode

struct AutoCase {
    const char* Name;
    int From;
    int To;
};
void PrintTo(const AutoCase& c, std::ostream* os) { *os << c.Name; }

class AutoMode : public PlayerWindow, public testing::WithParamInterface<AutoCase> {};

TEST_P(AutoMode, TickMovesOn)
{
    const AutoCase& c = GetParam();
    Open(ColourShow(kSlides));
    Form->ShowSlide(c.From);
    QTest::mouseClick(Form->BtnAutoMode, Qt::LeftButton);
    ASSERT_TRUE(Form->BtnAutoMode->isChecked());
    EXPECT_TRUE(Form->TimerAuto->isActive());
    EXPECT_EQ(Form->TimerAuto->interval(), 10000);
    EXPECT_FALSE(Form->BtnWstecz->isEnabled());
    EXPECT_FALSE(Form->BtnDalej->isEnabled());
    TFrmDemoProbe::TimerAutoTimer(*Form);
    EXPECT_EQ(Form->SlideIndex(), c.To);
    EXPECT_EQ(Kept(), SlideColour(c.To));
    EXPECT_FALSE(TFrmDemoProbe::Busy(*Form));
    EXPECT_EQ(QApplication::focusWidget(), Form->BtnKoniec);
    EXPECT_FALSE(Form->BtnDalej->isEnabled());  // still auto mode
    // Off again: the buttons follow the slide; the timer stops.
    QTest::mouseClick(Form->BtnAutoMode, Qt::LeftButton);
    EXPECT_FALSE(Form->TimerAuto->isActive());
    EXPECT_EQ(Form->BtnWstecz->isEnabled(), c.To > 0);
    EXPECT_EQ(Form->BtnDalej->isEnabled(), c.To < kSlides - 1);
}

INSTANTIATE_TEST_SUITE_P(Ticks, AutoMode,
                         testing::Values(AutoCase{"FirstMovesOn", 0, 1},
                                         AutoCase{"MiddleMovesOn", 2, 3},
                                         AutoCase{"LastWrapsToTheFirst", kSlides - 1, 0}),
                         [](const testing::TestParamInfo<AutoCase>& i) { return std::string(i.param.Name); });

// -------------------------------------------------------- go to a slide

struct GotoCase {
    const char* Name;
    const char* Typed;  // nullptr: Cancel; "" clears the text
    int Slide;
};
void PrintTo(const GotoCase& c, std::ostream* os) { *os << c.Name; }

class GoToSlide : public PlayerWindow, public testing::WithParamInterface<GotoCase> {};

constexpr int kShowSize = 42;
constexpr int kFrom = 9;  // the slide on show when Ctrl+F5 is pressed

TEST_P(GoToSlide, CtrlF5)
{
    const GotoCase& c = GetParam();
    FormatSettings().DecimalSeparator = u'.';
    Open(ColourShow(kShowSize));
    Form->ShowSlide(kFrom);
    QString offered;
    WhenModal([&](QDialog& d) {
        auto* edit = d.findChild<TRealSpinEdit*>();
        offered = edit->selectedText();
        if (!c.Typed) {
            d.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
            return;
        }
        if (*c.Typed)
            QTest::keyClicks(edit, QString::fromLatin1(c.Typed));
        else
            QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    KeyCounter counter(QApplication::focusWidget(), Qt::Key_F5);
    Key(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(offered, QStringLiteral("42"));
    EXPECT_EQ(Form->SlideIndex(), c.Slide);
    EXPECT_EQ(Kept(), SlideColour(c.Slide));
    EXPECT_EQ(counter.Presses, 1);  // passed on afterwards
}

INSTANTIATE_TEST_SUITE_P(
    Typed, GoToSlide,
    testing::Values(GotoCase{"Seven", "7", 6}, GotoCase{"AboveTheRangeIsTheLast", "99", 41},
                    GotoCase{"ZeroIsTheFirst", "0", 0}, GotoCase{"EmptyIsTheFirst", "", 0},
                    GotoCase{"HalfDownToEven", "6.5", 5}, GotoCase{"HalfUpToEven", "7.5", 7},
                    GotoCase{"CancelDoesNothing", nullptr, kFrom}),
    [](const testing::TestParamInfo<GotoCase>& i) { return std::string(i.param.Name); });

TEST_F(PlayerWindow, CtrlF5DuringAStepOpensTheDialogInsideIt)
{
    Open(ColourShow(kSlides));
    WhenModal([](QDialog& d) {
        auto* edit = d.findChild<TRealSpinEdit*>();
        QTest::keyClicks(edit, QStringLiteral("4"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    bool closedBeforeSlide3 = false;
    Clock.Arm([&](int n) {
        if (n == 30)
            QCoreApplication::postEvent(QApplication::focusWidget(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::ControlModifier));
        if (n == 31)  // slide 3's first step: the dialog has returned
            closedBeforeSlide3 = QApplication::activeModalWidget() == nullptr;
    });
    Form->ShowSlide(1);
    // Slide 1's steps 0 .. 30, then slide 3 with its 101 steps inside step 30;
    // slide 1's transition ends there, as the nested one ended.
    EXPECT_EQ(Clock.Sleeps, 31 + 101);
    EXPECT_TRUE(closedBeforeSlide3);
    Clock.Arm({});
    EXPECT_EQ(Form->SlideIndex(), 3);
    EXPECT_EQ(Kept(), SlideColour(3));
    EXPECT_EQ(Shown(1000, 10), SlideColour(3));
    EXPECT_EQ(Form->LblProgress->text(), QStringLiteral("Slajd: 4 / 5"));
}

TEST_F(PlayerWindow, ProgressTextCountsFromOne)
{
    Open(ColourShow(kShowSize));
    EXPECT_EQ(Form->LblProgress->text(), QStringLiteral("Slajd: 1 / 42"));
    Key(Qt::Key_End);
    EXPECT_EQ(Form->LblProgress->text(), QStringLiteral("Slajd: 42 / 42"));
    EXPECT_EQ(Form->LblProgress->geometry().right() + 1, 76);
}

// ---------------------------------------------------------- damaged slide

enum TAfter { afNext, afBack, afHome, afEnd, afGoTo, afAutoTick };

struct DamageCase {
    const char* Name;
    TAfter After;
    int Slide;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.Name; }

class DamagedSlide : public PlayerWindow, public testing::WithParamInterface<DamageCase> {
protected:
    // Slide 2 of 5 is damaged; Next from slide 1 reaches it.
    void ReachTheDamagedSlide()
    {
        Open(ColourShow(kSlides, {2}));
        Form->ShowSlide(1);
        QString message;
        AnswerMessageWithOk(message);
        QTest::mouseClick(Form->BtnDalej, Qt::LeftButton);
        EXPECT_EQ(message, QString::fromUtf8(kMessage100));
    }
};

TEST_F(DamagedSlide, ShowsTheMessageAndWhatWasComposed)
{
    ReachTheDamagedSlide();
    EXPECT_EQ(Form->SlideIndex(), 2);
    EXPECT_FALSE(TFrmDemoProbe::Busy(*Form));
    EXPECT_EQ(Form->LblProgress->text(), QStringLiteral("Slajd: 3 / 5"));
    // No background picture: white, with the common logo; the slide's own
    // picture never came.
    EXPECT_EQ(Kept(500, 300), qRgb(255, 255, 255));
    EXPECT_EQ(Shown(500, 300), qRgb(255, 255, 255));
    EXPECT_EQ(sldtest::countColour(Form->ScreenBitmap(), LogoRect, LogoColour), 100 * 100);
    EXPECT_EQ(sldtest::countColour(Form->PbxAll->Backing(), LogoRect, LogoColour), 100 * 100);
    EXPECT_TRUE(Form->BtnWstecz->isEnabled());
    EXPECT_TRUE(Form->BtnDalej->isEnabled());
}

TEST_P(DamagedSlide, NavigationStillWorks)
{
    const DamageCase& c = GetParam();
    ReachTheDamagedSlide();
    switch (c.After) {
    case afNext: QTest::mouseClick(Form->BtnDalej, Qt::LeftButton); break;
    case afBack: QTest::mouseClick(Form->BtnWstecz, Qt::LeftButton); break;
    case afHome: Key(Qt::Key_Home); break;
    case afEnd: Key(Qt::Key_End); break;
    case afGoTo:
        WhenModal([](QDialog& d) {
            auto* edit = d.findChild<TRealSpinEdit*>();
            QTest::keyClicks(edit, QStringLiteral("4"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        Key(Qt::Key_F5, Qt::ControlModifier);
        break;
    case afAutoTick:
        QTest::mouseClick(Form->BtnAutoMode, Qt::LeftButton);
        TFrmDemoProbe::TimerAutoTimer(*Form);
        break;
    }
    EXPECT_EQ(Form->SlideIndex(), c.Slide);
    EXPECT_EQ(Kept(), SlideColour(c.Slide));
    EXPECT_EQ(Form->LblProgress->text(), QStringLiteral("Slajd: %1 / 5").arg(c.Slide + 1));
}

INSTANTIATE_TEST_SUITE_P(
    After, DamagedSlide,
    testing::Values(DamageCase{"Next", afNext, 3}, DamageCase{"Back", afBack, 1},
                    DamageCase{"Home", afHome, 0}, DamageCase{"End", afEnd, kSlides - 1},
                    DamageCase{"GoTo", afGoTo, 3}, DamageCase{"AutoTick", afAutoTick, 3}),
    [](const testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.Name); });


// ---------------------------------------------------- slide drawing budget

// A 5600 x 5600 one-bit bitmap, all of the one colour: drawn shrunk into
// its frame, all its 31.4 M pixels are read, so two fit in the 96 Mi pixels
// one slide may decode and four do not. (A run-length picture this large is
// refused alone, as it would be held decoded whole.)
std::unique_ptr<TDemoBitmap> CostlyBitmap(const char* frame)
{
    constexpr std::uint32_t kSide = 5600, kStride = (kSide + 31) / 32 * 4;
    QByteArray b("BM");
    const auto le = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    le(14 + 40 + 8 + kStride * kSide, 4); // file size
    le(0, 4);                             // reserved
    le(14 + 40 + 8, 4);                   // pixel data offset
    le(40, 4);                            // info header size
    le(kSide, 4);                         // width
    le(kSide, 4);                         // height, bottom-up
    le(1, 2);                             // planes
    le(1, 2);                             // bits per pixel
    le(0, 4);                             // uncompressed
    le(kStride * kSide, 4);               // image size
    le(3780, 4);                          // 96 dpi
    le(3780, 4);
    le(2, 4);                             // colours used
    le(0, 4);                             // colours important
    le(0x00336699, 4);                    // colour 0, every pixel's
    le(0x00FFFFFF, 4);                    // colour 1
    b.append(QByteArray(qsizetype(kStride) * kSide, '\0'));
    auto item = std::make_unique<TDemoBitmap>();
    item->FGraphic->LoadFromBytes(b);
    item->FFrameName = frame;
    return item;
}

// The common part draws two costly bitmaps on every slide; slide 2 draws
// two more. Either pair alone is within what a slide may cost, the four
// together are not: the budget is the whole slide's, background, common
// items and the slide's own items together.
TEST_F(PlayerWindow, SlideWhoseItemsTogetherPassTheBudgetShowsMessage100)
{
    TDemoFrame common;
    auto logo = std::make_unique<TDemoFrameDef>();
    logo->FName = "LOGO";
    logo->FRect = {900000, 600000, 1000000, 700000};
    logo->FUnits = fuHorzPixels | fuVertPixels;
    common.Add(std::move(logo));
    common.Add(CostlyBitmap("LOGO"));
    common.Add(CostlyBitmap("LOGO"));
    TPayloadWriter w;
    w.AddPart(EncodePart(common));
    for (int k = 0; k < 3; ++k) {
        TDemoFrame slide;
        slide.Add(SolidBitmap(8, 8, SlideColour(k), dfTileHorz | dfTileVert, ""));
        if (k == 1) {
            slide.Add(CostlyBitmap("LOGO"));
            slide.Add(CostlyBitmap("LOGO"));
        }
        w.AddPart(EncodePart(slide));
    }
    Open(w.Build());
    EXPECT_EQ(Kept(), SlideColour(0));

    QString message;
    AnswerMessageWithOk(message);
    QTest::mouseClick(Form->BtnDalej, Qt::LeftButton);
    EXPECT_EQ(message, QString::fromUtf8(kMessage100));
    EXPECT_EQ(Form->SlideIndex(), 1);
    // Drawn as far as the budget went: the slide's own colour came.
    EXPECT_EQ(Kept(), SlideColour(1));

    // The next slide has its budget anew.
    message.clear();
    QTest::mouseClick(Form->BtnDalej, Qt::LeftButton);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(Form->SlideIndex(), 2);
    EXPECT_EQ(Kept(), SlideColour(2));
}

} // namespace
