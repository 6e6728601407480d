// The X server's screen saver held off: its timer suspended (which stops
// the DPMS timer too), and DPMS itself switched off where it was on, for
// servers that keep their own power-saving timeouts.
#include "platform/screensaver/ScreenSaverHolds.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace sld::screensaver {

namespace {

Display* X11Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool CanSuspend(Display* display)
{
    int event = 0, error = 0, major = 0, minor = 0;
    // Suspension came with version 1.1 of the extension.
    return XScreenSaverQueryExtension(display, &event, &error) &&
           XScreenSaverQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 1));
}

bool DpmsOn(Display* display)
{
    int event = 0, error = 0;
    if (!DPMSQueryExtension(display, &event, &error) || !DPMSCapable(display))
        return false;
    CARD16 level = 0;
    BOOL enabled = False;
    return DPMSInfo(display, &level, &enabled) && enabled;
}

} // namespace

std::optional<TX11Hold> HoldX11()
{
    Display* display = X11Display();
    if (!display)
        return std::nullopt;
    TX11Hold hold;
    if (CanSuspend(display)) {
        XScreenSaverSuspend(display, True);
        hold.Suspended = true;
    }
    if (DpmsOn(display)) {
        DPMSDisable(display);
        hold.DpmsSwitched = true;
    }
    if (!hold.Suspended && !hold.DpmsSwitched)
        return std::nullopt;
    XFlush(display);
    return hold;
}

void ReleaseX11(const TX11Hold& Hold)
{
    Display* display = X11Display();
    if (!display)
        return;
    if (Hold.Suspended)
        XScreenSaverSuspend(display, False);
    if (Hold.DpmsSwitched)
        DPMSEnable(display);
    // Before the connection closes with the application object.
    XSync(display, False);
}

} // namespace sld::screensaver
