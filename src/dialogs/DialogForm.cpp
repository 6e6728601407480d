#include "dialogs/DialogForm.h"

#include "dialogs/ModalResult.h"
#include "platform/window/MainWindow.h"
#include "platform/window/ShowScreen.h"
#include "platform/window/WindowTitle.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace sld {

TDialogForm::TDialogForm(QWidget* parent) : QDialog(parent)
{
    // A dialog border: a title and a close box, no resizing, no minimizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
}

void TDialogForm::SetClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void TDialogForm::reject()
{
    done(mrCancel);
}

void TDialogForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (FCancelButton && FCancelButton->isVisible() && FCancelButton->isEnabled())
            FCancelButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDialogForm::showEvent(QShowEvent* event)
{
    if (CenterOnShow) {
        const QRect screen = ScreenRect();
        const QRect frame = frameGeometry();
        move(screen.x() + screen.width() / 2 - frame.width() / 2,
             screen.y() + screen.height() / 2 - frame.height() / 2);
    }
    // The native window exists but is not mapped yet: what the window manager
    // is to know, it learns before the dialog appears. A dialog that belongs
    // to no window is kept above that window (here: the player's) by nobody.
    QWidget* owner = ModalOwner();
    if (owner && owner != this && owner->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(owner->windowHandle());
    ShowExactTitle(this);
    QDialog::showEvent(event);
}

void TDialogForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Qt has just handed the new title on, with its own addition.
    if (event->type() == QEvent::WindowTitleChange)
        ShowExactTitle(this);
}

TAverageCharSize AverageCharSize(const QFont& font)
{
    const QFontMetrics fm(font);
    const int width =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {width / 52, fm.height()};
}

QRect ScreenRect()
{
    const QScreen* screen = ShowScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QSize ScreenSize()
{
    return ScreenRect().size();
}

} // namespace sld
