// screensaver-probe: prints what the X server of $DISPLAY says of its screen
// saver and of DPMS, one line: "saver on|off|disabled|none dpms
// enabled|disabled|none". "off" is the saver waiting for its timeout,
// "on" the saver active; "none" an extension the server lacks.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>

namespace {

const char* SaverState(Display* display)
{
    int event = 0, error = 0;
    if (!XScreenSaverQueryExtension(display, &event, &error))
        return "none";
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return "none";
    const char* state = "none";
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        state = info->state == ScreenSaverOn ? "on" : info->state == ScreenSaverOff ? "off" : "disabled";
    XFree(info);
    return state;
}

const char* DpmsState(Display* display)
{
    int event = 0, error = 0;
    if (!DPMSQueryExtension(display, &event, &error) || !DPMSCapable(display))
        return "none";
    CARD16 level = 0;
    BOOL enabled = False;
    if (!DPMSInfo(display, &level, &enabled))
        return "none";
    return enabled ? "enabled" : "disabled";
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screensaver-probe: no display\n");
        return 1;
    }
    std::printf("saver %s dpms %s\n", SaverState(display), DpmsState(display));
    XCloseDisplay(display);
    return 0;
}
