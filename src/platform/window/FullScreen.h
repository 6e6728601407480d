#pragma once
// A top-level window covering one monitor, as window managers expect a
// full-screen window to ask for it.

class QScreen;
class QWidget;

namespace sld {

// Before the window is shown: it goes on Screen with the monitor's
// geometry, which is all there is to it on a bare X server, and it asks
// for the full-screen state (_NET_WM_STATE_FULLSCREEN under X11), with
// which a window manager keeps it covering that monitor, above its panels,
// while its transient dialogs stay above it. A window already shown is
// moved and asks for the state at once. Nothing happens without a screen.
void CoverMonitor(QWidget* Window, QScreen* Screen);

} // namespace sld
