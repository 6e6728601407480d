#pragma once
// The application's main window and the window a modal dialog belongs to,
// as the toolkit's application and screen objects answered them.

class QWidget;

namespace sld {

// The application's main window: the player window names itself when it
// is created. Forgotten by itself when that window is destroyed.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();

// The window a modal dialog shown now belongs to: the active window of the
// application, else its main window while that is on screen (a window
// manager may not yet have activated it); nullptr when there is neither.
QWidget* ModalOwner();

} // namespace sld
