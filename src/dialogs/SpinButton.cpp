/*
 * Stacks two timer buttons in one widget and reports their clicks through two callbacks. Mouse
 * clicks and keys both end in a button's clicked signal, which Clicked turns into the up or down
 * callback. An event filter on both buttons decides on a press where the focus goes.
 * FFocusedButton records which half Space triggers and which one shows the focus rectangle while
 * the widget has the focus.
 */
#include "dialogs/SpinButton.h"

#include "dialogs/TimerSpeedButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

// The glyphs live in the library's resources; a static library has to
// register them itself (outside any namespace, as Q_INIT_RESOURCE wants).
static void InitSpinGlyphs()
{
    // The static initialiser runs the registration once, however many spin buttons are made.
    static const bool done = [] {
        Q_INIT_RESOURCE(SpinGlyphs);
        return true;
    }();
    (void)done;
}

namespace sld {
namespace {
// No glyph: the library's own, a single picture.
void SetGlyphOrDefault(TTimerSpeedButton* button, const QPixmap& glyph, const char* defaultName)
{
    // A supplied picture keeps the button's current glyph count, while the default one sets it to
    // 1.
    if (!glyph.isNull()) {
        button->SetGlyph(glyph);
        return;
    }
    InitSpinGlyphs();
    button->SetGlyph(QPixmap(QStringLiteral(":/dialogs/") + QLatin1String(defaultName)));
    button->SetNumGlyphs(1);
}
} // namespace

TSpinButton::TSpinButton(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    FUpButton = CreateButton();
    FDownButton = CreateButton();
    // Set before the widget can take the focus, since the focus and key handlers rely on it
    // pointing to a button.
    FFocusedButton = FUpButton;
    SetUpGlyph(QPixmap());
    SetDownGlyph(QPixmap());
    resize(20, 25);
    AdjustSize();
}

TTimerSpeedButton* TSpinButton::CreateButton()
{
    auto* button = new TTimerSpeedButton(this);
    button->SetTimeBtnStates(tbAllowTimer);
    button->installEventFilter(this);
    connect(button, &QAbstractButton::clicked, this, [this, button] { Clicked(button); });
    return button;
}

void TSpinButton::Clicked(TTimerSpeedButton* button)
{
    // The sender passed on is this widget, not the inner button; TRealSpinEdit takes a non-null
    // sender as a step of one increment.
    const auto& handler = button == FUpButton ? OnUpClick : OnDownClick;
    if (handler)
        handler(this);
}

QPixmap TSpinButton::UpGlyph() const { return FUpButton->Glyph(); }
QPixmap TSpinButton::DownGlyph() const { return FDownButton->Glyph(); }
int TSpinButton::UpNumGlyphs() const { return FUpButton->NumGlyphs(); }
int TSpinButton::DownNumGlyphs() const { return FDownButton->NumGlyphs(); }
void TSpinButton::SetUpNumGlyphs(int count) { FUpButton->SetNumGlyphs(count); }
void TSpinButton::SetDownNumGlyphs(int count) { FDownButton->SetNumGlyphs(count); }

void TSpinButton::SetUpGlyph(const QPixmap& glyph) { SetGlyphOrDefault(FUpButton, glyph, "REALSPINUP"); }
void TSpinButton::SetDownGlyph(const QPixmap& glyph) { SetGlyphOrDefault(FDownButton, glyph, "REALSPINDOWN"); }

void TSpinButton::AdjustSize()
{
    const int w = std::max(width(), 15), h = height();
    if (w != width())
        resize(w, h);
    // The halves share one pixel row: at height 25 the upper is 12 high and the lower starts at 11
    // with a height of 14, ending at 25.
    FUpButton->setGeometry(0, 0, w, h / 2);
    const int upHeight = FUpButton->height();
    FDownButton->setGeometry(0, upHeight - 1, w, h - upHeight + 1);
}

void TSpinButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    AdjustSize();
}

bool TSpinButton::eventFilter(QObject* watched, QEvent* event)
{
    // This runs before the button handles the press and does not consume it, so the click still
    // follows. The linked control is tried first for the focus, this widget second.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        (watched == FUpButton || watched == FDownButton)) {
        SetFocusBtn(static_cast<TTimerSpeedButton*>(watched));
        QWidget* control = FFocusControl;
        if (control && control->isEnabled() && control->isVisible() &&
            (control->focusPolicy() & Qt::TabFocus) && !control->hasFocus())
            control->setFocus(Qt::MouseFocusReason);
        else if (IsTabStop() && isEnabled() && isVisible() && !hasFocus())
            setFocus(Qt::MouseFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}

void TSpinButton::SetFocusBtn(TTimerSpeedButton* button)
{
    if (!IsTabStop() || !isEnabled() || button == FFocusedButton)
        return;
    // The flag is cleared on the old button before switching, so that the rectangle does not stay
    // on both halves.
    FFocusedButton->SetTimeBtnStates(FFocusedButton->TimeBtnStates() & ~tbFocusRect);
    FFocusedButton = button;
    if (hasFocus()) {
        FFocusedButton->SetTimeBtnStates(FFocusedButton->TimeBtnStates() | tbFocusRect);
        update();
    }
}

void TSpinButton::keyPressEvent(QKeyEvent* event)
{
    // Emitting clicked directly gives a key the same path through Clicked as the mouse, without
    // the button's press handling.
    switch (event->key()) {
    case Qt::Key_Space:
        emit FFocusedButton->clicked(false);
        break;
    case Qt::Key_Up:
        SetFocusBtn(FUpButton);
        emit FUpButton->clicked(false);
        break;
    case Qt::Key_Down:
        SetFocusBtn(FDownButton);
        emit FDownButton->clicked(false);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TSpinButton::focusInEvent(QFocusEvent* event)
{
    FFocusedButton->SetTimeBtnStates(FFocusedButton->TimeBtnStates() | tbFocusRect);
    QWidget::focusInEvent(event);
}

void TSpinButton::focusOutEvent(QFocusEvent* event)
{
    FFocusedButton->SetTimeBtnStates(FFocusedButton->TimeBtnStates() & ~tbFocusRect);
    QWidget::focusOutEvent(event);
}

} // namespace sld
