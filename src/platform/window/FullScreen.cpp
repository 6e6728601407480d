#include "platform/window/FullScreen.h"

#include <QScreen>
#include <QWidget>

namespace sld {

void CoverMonitor(QWidget* Window, QScreen* Screen)
{
    if (!Window || !Screen)
        return;
    // The geometry first: a window manager puts a full-screen window on the
    // monitor the window stands on when it is mapped.
    Window->setScreen(Screen);
    Window->setGeometry(Screen->geometry());
    Window->setWindowState(Window->windowState() | Qt::WindowFullScreen);
}

} // namespace sld
