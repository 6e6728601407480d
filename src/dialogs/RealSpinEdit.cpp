/*
 * A line edit that stores its number as its text and filters what is typed into it. Key presses
 * are turned into characters, checked by AcceptsChar, and then passed to QLineEdit or refused with
 * a beep, while arrow keys, Page keys and the spin button go to StepBy. Steps and new values pass
 * through SetValue, which limits and formats them. Typed text may lie outside the range until the
 * focus is lost.
 */
#include "dialogs/RealSpinEdit.h"

#include "dialogs/SpinButton.h"
#include "platform/system/Beep.h"
#include "text/FloatConvert.h"
#include "text/FormatSettings.h"

#include <QApplication>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace sld {
namespace {

// The characters a key press types, as the system would hand them to the
// edit one by one: control characters for Enter, Backspace, Escape, Tab and
// Ctrl+letter; nothing for keys that only move or delete.
QString TypedCharacters(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Delete: return {};
    default: break;
    }
    // Ctrl+A gives 1 and Ctrl+V gives 22, as control characters. Ctrl with Alt is left out because
    // AltGr can arrive as that pair and types ordinary characters.
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z)
        return QString(QChar(char16_t(event->key() - Qt::Key_A + 1)));
    QString typed;
    for (QChar c : event->text())
        if (c.unicode() >= 32 && c.unicode() != 127)
            typed += c;
    return typed;
}

} // namespace

TRealSpinEdit::TRealSpinEdit(QWidget* parent) : QLineEdit(parent)
{
    setText(QStringLiteral("0"));
    // A plain edit takes no drops; typing goes through AcceptsChar.
    setAcceptDrops(false);
    FButton = new TSpinButton(this);
    FButton->resize(15, 17);
    FButton->setCursor(Qt::ArrowCursor);
    FButton->SetFocusControl(this);
    FButton->OnUpClick = [this](QObject* sender) { StepUp(sender); };
    FButton->OnDownClick = [this](QObject* sender) { StepDown(sender); };
    resize(121, std::max(sizeHint().height(), MinHeight()));
    // A hidden widget gets its resize event later, before it is shown, so the button is placed
    // here at once.
    AdjustLayout();
}

long double TRealSpinEdit::Value() const
{
    long double v = 0;
    if (TextToFloat(text().toStdString(), v))
        return v;
    return FMinValue;
}

void TRealSpinEdit::SetValue(long double x)
{
    setText(QString::fromStdString(FloatToStrF(ClampValue(x), ffFixed, 10, FPrecision)));
}

void TRealSpinEdit::SetPrecision(int precision)
{
    FPrecision = precision;
    // The text is the sole store of the number, so it is read back and rewritten with the new
    // count of decimals.
    SetValue(Value());
}

long double TRealSpinEdit::ClampValue(long double x) const
{
    // One nonzero bound makes both apply: with 0 and 10, -3 becomes 0 and 12 becomes 10.
    if (FMaxValue != 0 || FMinValue != 0) {
        if (x < FMinValue)
            return FMinValue;
        if (x > FMaxValue)
            return FMaxValue;
    }
    return x;
}

bool TRealSpinEdit::AcceptsChar(char16_t Key) const
{
    // Control characters pass so that Backspace and the Ctrl shortcuts reach QLineEdit; 13 does
    // not, since Enter is meant for the form. With the editor disabled, digits and Backspace are
    // refused, but Ctrl+C (3) still passes.
    const bool accepted = Key == u'+' || Key == u'-' || (Key >= u'0' && Key <= u'9') ||
                          Key == FormatSettings().DecimalSeparator || (Key < 32 && Key != 13);
    if (!FEditorEnabled && (Key >= 32 || Key == 8))
        return false;
    return accepted;
}

bool TRealSpinEdit::AcceptsAll(const QString& Typed) const
{
    // An empty string passes, so keys that type nothing, such as the cursor keys, go on to
    // QLineEdit.
    return std::all_of(Typed.begin(), Typed.end(), [this](QChar c) { return AcceptsChar(c.unicode()); });
}

void TRealSpinEdit::StepBy(QObject* Sender, int Direction)
{
    // With an increment of 0.5, an arrow takes 1 to 1.5 and Page Up takes it to 6, before the
    // limits apply.
    if (isReadOnly())
        MessageBeep();
    else
        SetValue(Value() + Direction * (Sender ? FIncrement : 10 * FIncrement));
}

void TRealSpinEdit::StepUp(QObject* Sender) { StepBy(Sender, +1); }
void TRealSpinEdit::StepDown(QObject* Sender) { StepBy(Sender, -1); }

void TRealSpinEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: StepUp(this); event->accept(); return;
    case Qt::Key_Down: StepDown(this); event->accept(); return;
    case Qt::Key_PageUp: StepUp(nullptr); event->accept(); return;
    case Qt::Key_PageDown: StepDown(nullptr); event->accept(); return;
    default: break;
    }
    const QString typed = TypedCharacters(event);
    if (typed == QStringLiteral("\r") && parentWidget()) {
        // Enter goes to the form as a key of its own, so the default button
        // takes it.
        QCoreApplication::postEvent(parentWidget(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(parentWidget(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return,
                                                                  Qt::NoModifier));
        event->accept();
        return;
    }
    if (!AcceptsAll(typed)) {
        event->accept();
        MessageBeep();
        return;
    }
    // Ctrl+X (24) and Ctrl+V (22) pass the character check as control characters, so the right to
    // edit is tested separately.
    if ((event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste)) &&
        !CanCutOrPaste()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TRealSpinEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Text composed by an input method is typed text as well.
    if (!AcceptsAll(event->commitString())) {
        event->accept();
        MessageBeep();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void TRealSpinEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // popup returns at once, so the menu cannot be deleted here; the attribute frees it when it
    // closes.
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!CanCutOrPaste())
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String("edit-cut") ||
                action->objectName() == QLatin1String("edit-paste"))
                action->setEnabled(false);
    menu->popup(event->globalPos());
}

void TRealSpinEdit::focusInEvent(QFocusEvent* event)
{
    if (FAutoSelect && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
    QLineEdit::focusInEvent(event);
}

void TRealSpinEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The text is rewritten when the value is out of range and otherwise keeps the user's
    // spelling: with limits 0 and 10 and one decimal, 12 becomes 10.0 while 7 stays 7.
    if (const long double value = Value(); ClampValue(value) != value)
        SetValue(value);
}

int TRealSpinEdit::MinHeight() const
{
    const int fontHeight = fontMetrics().height();
    const int systemHeight =
        QFontMetrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).height();
    const int borderHeight = 1;   // SM_CYBORDER
    return fontHeight + std::min(systemHeight, fontHeight) / 4 + 4 * borderHeight + 2;
}

void TRealSpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The resize event this causes arrives with the minimum height, so the recursion ends there.
    if (height() < MinHeight())
        resize(width(), MinHeight());
    AdjustLayout();
}

void TRealSpinEdit::AdjustLayout()
{
    // The edit's own border (2 pixels, as a three-dimensional edit had) lies
    // outside the area the button is placed in.
    constexpr int edge = 2;
    // At width 121 a button 15 wide starts at 2 + 121 - 15 - 5 = 103, and the text margin is 17.
    // Below the minimum height the button stays put, as resizeEvent enlarges the edit first.
    if (height() >= MinHeight())
        FButton->setGeometry(edge + width() - FButton->width() - 5, edge, FButton->width(),
                             height() - 5);
    // The text keeps clear of the button.
    setTextMargins(0, 0, FButton->width() + 2, 0);
}

} // namespace sld
