#pragma once
// The player window on a 1024 x 768 offscreen screen, showing presentations
// built in the test, with a fake clock so transitions take no real time and
// their steps can be counted and acted in.

#include "../ShowFixture.h"
#include "ImageCompare.h"
#include "app/FrmDemo.h"
#include "app/PaintBox.h"
#include "platform/system/Clock.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace sld {

// Reaches the window's private state and handlers the way the toolkit's
// event dispatch and the clip code do.
struct TFrmDemoProbe {
    static bool Busy(const TFrmDemo& f) { return f.FBusy; }
    static void SetBusy(TFrmDemo& f, bool busy) { f.FBusy = busy; }
    static bool TransitionDone(const TFrmDemo& f) { return f.FTransitionDone; }
    static int SlideChanges(const TFrmDemo& f) { return f.FSlideChanges; }
    static void TimerAutoTimer(TFrmDemo& f) { f.TimerAutoTimer(); }
    static void ShowPlaybackIndicator(TFrmDemo& f, bool on) { f.ShowPlaybackIndicator(on); }
    static void TimerProjektorBlinkTimer(TFrmDemo& f) { f.TimerProjektorBlinkTimer(); }
};

} // namespace sld

namespace navtest {

using namespace sld;
using namespace showfixture;

// Time moves only when the player sleeps; OnSleep runs at every sleep with
// its number (0 for the first after Arm), inside the transition step it
// belongs to, before that step lets the events run.
class FakeClock final : public IClock {
public:
    std::uint32_t Now = 5000;
    int Pattern = 1;  // bands moving right: every step copies
    int Sleeps = 0;
    std::function<void(int)> OnSleep;
    void Arm(std::function<void(int)> onSleep)
    {
        Sleeps = 0;
        OnSleep = std::move(onSleep);
    }
    std::uint32_t TickCount() override { return Now; }
    void Sleep(std::uint32_t ms) override
    {
        Now += ms;
        const int n = Sleeps++;
        if (OnSleep)
            OnSleep(n);
    }
    void Randomize() override {}
    int Random(int) override { return Pattern; }
};

// Slide k is filled with SlideColour(k): a tiled 8 x 8 picture without a
// frame covers the whole paint box.
inline QRgb SlideColour(int k)
{
    return qRgb((k * 37) % 200 + 40, 255 - (k * 23) % 200, (k * 11) % 256);
}

// The common part's logo: LogoColour in LogoRect, drawn on every slide
// (under the slide's own picture, which covers it).
constexpr QRgb LogoColour = 0xff102030;
const QRect LogoRect(900, 600, 100, 100);

// A show of count slides; the slides listed in damaged carry a part that is
// no zlib stream. The common part: the title, the frame "LOGO" at
// (900, 600)-(1000, 700) in 96-dpi pixels, and the logo in it.
inline std::vector<std::uint8_t> ColourShow(int count, std::set<int> damaged = {})
{
    TDemoFrame common;
    auto title = std::make_unique<TDemoPlainText>();
    title->FText = u"Pokaz nawigacji";
    title->FFlags = dfTitleBackground;
    common.Add(std::move(title));
    auto logo = std::make_unique<TDemoFrameDef>();
    logo->FName = "LOGO";
    logo->FRect = {900000, 600000, 1000000, 700000};  // thousandths of a pixel
    logo->FUnits = fuHorzPixels | fuVertPixels;
    common.Add(std::move(logo));
    common.Add(SolidBitmap(100, 100, LogoColour, 0, "LOGO"));
    TPayloadWriter w;
    w.AddPart(EncodePart(common));
    for (int k = 0; k < count; ++k) {
        if (damaged.count(k)) {
            w.AddCompressedPart({0x78, 0x9c, 0xde, 0xad, 0xbe, 0xef});  // header, then garbage
            continue;
        }
        TDemoFrame slide;
        slide.Add(SolidBitmap(8, 8, SlideColour(k), dfTileHorz | dfTileVert, ""));
        w.AddPart(EncodePart(slide));
    }
    return w.Build();
}

class PlayerWindow : public testing::Test {
protected:
    void SetUp() override { SetClock(&Clock); }
    void TearDown() override
    {
        Form.reset();
        SetClock(nullptr);
    }

    // Starts the player on the show, shown and active on slide 0.
    void Open(const std::vector<std::uint8_t>& payload)
    {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        QString dir = sldtest::scratchDir(QString::fromStdString(name).replace('/', '-'));
        Form = std::make_unique<TFrmDemo>(WriteFile(dir + "/show", StandInExecutable(payload)));
        ASSERT_TRUE(Form->Ready()) << Form->ErrorText();
        Form->show();
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        QApplication::processEvents();
    }

    // What the window shows at a point of the slide area (the paint box's
    // canvas), and what it would show after a repaint.
    QRgb Shown(int x = 10, int y = 10) const { return Form->PbxAll->Backing().pixel(x, y); }
    QRgb Kept(int x = 10, int y = 10) const { return Form->ScreenBitmap().pixel(x, y); }

    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // To the focused control, as the keyboard delivers it.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : Form.get(), key, mods);
        QApplication::processEvents();
    }

    FakeClock Clock;
    std::unique_ptr<TFrmDemo> Form;
};

// Counts the presses of one key that reach a widget.
class KeyCounter : public QObject {
public:
    KeyCounter(QObject* target, int key) : FTarget(target), FKey(key)
    {
        target->installEventFilter(this);
    }
    ~KeyCounter() override
    {
        if (FTarget)
            FTarget->removeEventFilter(this);
    }
    int Presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == FKey)
            ++Presses;
        return false;
    }

private:
    QPointer<QObject> FTarget;
    int FKey;
};

} // namespace navtest
