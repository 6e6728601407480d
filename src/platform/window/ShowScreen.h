#pragma once
// The monitor the show plays on: chosen once at start, then the one the
// player window covers and its dialogs and notices are centred on.

class QScreen;

namespace sld {

// The choice that names no monitor: the one under the mouse pointer.
inline constexpr int kScreenUnderPointer = -1;

// Chooses the show's monitor: the Index-th of QGuiApplication::screens()
// (counted from 0); for kScreenUnderPointer, or an index no monitor has
// (with a warning in the "sldplay" category), the monitor under the mouse
// pointer; the primary screen when the pointer is on none. Returns it;
// ShowScreen() answers it from then on.
QScreen* ChooseShowScreen(int Index);

// The chosen monitor; the primary screen before a choice has been made, or
// once the chosen monitor has gone. Null without any screen.
QScreen* ShowScreen();

} // namespace sld
