#include "dialogs/DialogForm.h"

#include "dialogs/ModalResult.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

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
        const QSize screen = ScreenSize();
        const QRect frame = frameGeometry();
        move(screen.width() / 2 - frame.width() / 2, screen.height() / 2 - frame.height() / 2);
    }
    QDialog::showEvent(event);
}

TAverageCharSize AverageCharSize(const QFont& font)
{
    const QFontMetrics fm(font);
    const int width =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {width / 52, fm.height()};
}

QSize ScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

} // namespace sld
