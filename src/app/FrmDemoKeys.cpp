// The player window's keyboard: the window-wide key handler (it sees every
// key press before the focused control), its table of key commands, the
// accelerator letters and the go-to-slide command.
#include "app/FrmDemo.h"

#include "dialogs/InputNumber.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sld {

namespace {

// The virtual-key codes the window's key handler tells apart.
constexpr std::uint16_t VK_BACK = 8;
constexpr std::uint16_t VK_RETURN = 13;
constexpr std::uint16_t VK_ESCAPE = 27;
constexpr std::uint16_t VK_SPACE = 32;
constexpr std::uint16_t VK_PRIOR = 33;  // Page Up
constexpr std::uint16_t VK_NEXT = 34;   // Page Down
constexpr std::uint16_t VK_END = 35;
constexpr std::uint16_t VK_HOME = 36;
constexpr std::uint16_t VK_LEFT = 37;
constexpr std::uint16_t VK_UP = 38;
constexpr std::uint16_t VK_RIGHT = 39;
constexpr std::uint16_t VK_DOWN = 40;
constexpr std::uint16_t VK_F1 = 112;
constexpr std::uint16_t VK_F5 = 116;
constexpr std::uint16_t VK_OEM_PERIOD = 190;  // the full stop
constexpr std::uint16_t VK_B = 'B';

// The Qt keys with a virtual-key code of their own; letters, digits and the
// function keys follow from their ranges.
struct TKeyCode {
    int QtKey;
    std::uint16_t Vk;
};
constexpr TKeyCode kKeyCodes[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE},   {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, VK_END},       {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},         {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Period, VK_OEM_PERIOD},
};

// The virtual-key code of a Qt key, 0 for keys the player never looks at.
std::uint16_t VirtualKeyOf(int key)
{
    const auto* code = std::find_if(std::begin(kKeyCodes), std::end(kKeyCodes),
                                    [key](const TKeyCode& c) { return c.QtKey == key; });
    if (code != std::end(kKeyCodes))
        return code->Vk;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<std::uint16_t>(VK_F1 + (key - Qt::Key_F1));
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<std::uint16_t>(key);
    return 0;
}

// Which modifiers a key command asks for.
enum class TNeeds {
    Any,   // whatever is held
    Ctrl,  // Ctrl held; the others are not looked at
    Plain, // neither Ctrl, Alt nor the logo key (Shift is not looked at)
};

bool ModifiersFit(TNeeds needs, Qt::KeyboardModifiers held)
{
    switch (needs) {
    case TNeeds::Any: return true;
    case TNeeds::Ctrl: return bool(held & Qt::ControlModifier);
    case TNeeds::Plain: return !(held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }
    return false;
}

// The slide index for a slide number typed into the go-to-slide dialog: the
// number rounded to the nearest integer, a half to the even neighbour, and
// limited to 1 .. count (the text can lie outside the dialog's range, and
// need not be a number at all), less one.
std::int32_t SlideNumberToIndex(double number, std::int32_t count)
{
    if (!(number >= 1))  // also NaN
        return 0;
    if (number > count)
        return count - 1;
    double whole = std::floor(number);
    const double fraction = number - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    return std::clamp(std::int32_t(whole), std::int32_t(1), count) - 1;
}

} // namespace

bool TFrmDemo::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Shortcut) {
        // Alt and a button's accelerator letter: the button's click, at
        // once (Qt's own answer presses it and clicks 100 ms later).
        for (QPushButton* b : {BtnWstecz, BtnDalej, BtnKoniec}) {
            if (watched == b) {
                b->click();
                return true;
            }
        }
        return false;
    }
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyRelease) {
        // Every new key press is announced by one of these first.
        FKeySeen = nullptr;
        return false;
    }
    if (e->type() != QEvent::KeyPress || e == FKeySeen)
        return false;
    // A key press not taken by its receiver travels on to the receiver's
    // parents (through this filter again); the handler sees it once, at
    // its first receiver, and only for this window.
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return false;
    FKeySeen = e;
    auto* ke = static_cast<QKeyEvent*>(e);
    std::uint16_t key = VirtualKeyOf(ke->key());
    if (key == 0)
        return false; // modifier-only presses and keys the player ignores
    Guarded([&] { FormKeyDown(key, ke->modifiers(), ke->isAutoRepeat()); });
    FKeySeen = e;  // keys handled inside the handler's own event runs had their turn
    if (key == 0)
        return true;
    // Not taken by the key handler: a letter may be a button's accelerator.
    if (!(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z)
        return ClickAcceleratorButton(ke->key());
    return false;
}

void TFrmDemo::FormKeyDown(std::uint16_t& Key, Qt::KeyboardModifiers Shift, bool Repeated)
{
    // One row per key command. A consumed key goes no further (Key := 0);
    // the others reach the focused control too. Page Down and Page Up are
    // what presentation remotes send for their two arrows, Escape and B or
    // the full stop for their other buttons.
    struct TKeyCommand {
        std::uint16_t Key;
        TNeeds Needs;
        bool Consumed;   // whether or not the command did anything
        bool OnRepeat;   // a held key repeats the command
        void (TFrmDemo::*Run)();
    };
    static constexpr TKeyCommand kCommands[] = {
        {VK_BACK, TNeeds::Any, true, true, &TFrmDemo::ClickBack},
        {VK_END, TNeeds::Any, false, true, &TFrmDemo::ShowLastSlide},
        {VK_HOME, TNeeds::Any, false, true, &TFrmDemo::ShowFirstSlide},
        // The command neither cuts a transition short nor minds FBusy.
        {VK_F5, TNeeds::Ctrl, false, true, &TFrmDemo::GoToSlide},
        {VK_NEXT, TNeeds::Plain, true, true, &TFrmDemo::ClickNext},
        {VK_PRIOR, TNeeds::Plain, true, true, &TFrmDemo::ClickBack},
        {VK_ESCAPE, TNeeds::Plain, true, false, &TFrmDemo::BtnKoniecClick},
        // A held key would flicker between black and the slide.
        {VK_B, TNeeds::Plain, true, false, &TFrmDemo::ToggleBlank},
        {VK_OEM_PERIOD, TNeeds::Plain, true, false, &TFrmDemo::ToggleBlank},
    };
    for (const TKeyCommand& c : kCommands) {
        if (c.Key != Key || !ModifiersFit(c.Needs, Shift))
            continue;
        if (c.Consumed)
            Key = 0;
        if (!Repeated || c.OnRepeat)
            (this->*c.Run)();
        return;
    }
}

void TFrmDemo::ClickBack()
{
    if (BtnWstecz->isEnabled())
        BtnWstecz->click();
}

void TFrmDemo::ClickNext()
{
    // As Next's button: it also starts a waiting clip, and does nothing in
    // auto mode, where the button is disabled.
    if (BtnDalej->isEnabled())
        BtnDalej->click();
}

void TFrmDemo::ShowFirstSlide()
{
    FinishTransition();
    ShowSlide(0);
}

void TFrmDemo::ShowLastSlide()
{
    FinishTransition();
    ShowSlide(FSlideCount - 1);
}

void TFrmDemo::ToggleBlank()
{
    // Black over everything, buttons and clip included; the show goes on
    // beneath it (keys, auto mode, a playing clip) until it is lifted.
    if (!PnlBlank->isHidden()) {
        PnlBlank->hide();
        return;
    }
    PnlBlank->setGeometry(rect());
    PnlBlank->raise();
    PnlBlank->show();
}

void TFrmDemo::GoToSlide()
{
    double value = FSlideCount;
    const bool confirmed = InputNumber("", "", value, 0, 1, 1, FSlideCount);
    RegainKeyboard();
    if (!confirmed)
        return;
    ShowSlide(SlideNumberToIndex(value, FSlideCount));
}

bool TFrmDemo::ClickAcceleratorButton(int Key)
{
    // A push button takes its accelerator letter without Alt as well, when
    // the focused control has no use for characters (buttons have none).
    for (QPushButton* b : {BtnWstecz, BtnDalej, BtnKoniec}) {
        if (!b->isVisible() || !b->isEnabled())
            continue;
        const QKeySequence mnemonic = QKeySequence::mnemonic(b->text());
        if (!mnemonic.isEmpty() && (mnemonic[0].key() == Key)) {
            b->click();
            return true;
        }
    }
    return false;
}

} // namespace sld
