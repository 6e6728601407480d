/*
 * Keeps the main window in one function-local QPointer, which turns null when the widget is
 * destroyed, so ModalOwner() can fall back on it without meeting a dangling pointer.
 */
#include "platform/window/MainWindow.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace sld {

namespace {
QPointer<QWidget>& MainWindowRef()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

void SetMainWindow(QWidget* window)
{
    MainWindowRef() = window;
}

QWidget* MainWindow()
{
    return MainWindowRef().data();
}

QWidget* ModalOwner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* main = MainWindow();
    return main && main->isVisible() ? main : nullptr;
}

} // namespace sld
