#pragma once
// A window's title as the window manager shows it.

class QWidget;

namespace sld {

// Hands the window's title to the window manager exactly as it stands.
// Qt's X11 backend appends " — " and the application's display name (the
// application title, "Demo") to every title that does not already end in it,
// and shows that name for an empty title; a dialog's caption is its own
// text and nothing more. Does nothing on other platforms and for a window
// not yet created.
void ShowExactTitle(QWidget* window);

} // namespace sld
