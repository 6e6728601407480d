#pragma once
// The screen saver and the display's power saving held off while the show
// runs, and let go again when it ends.

#include <memory>
#include <string>

namespace sld {

// Who holds the screen saver off.
enum class TScreenSaverHold {
    None,  // nobody could be asked: the screen saver may come on
    DBus,  // the desktop, through org.freedesktop.ScreenSaver on the session bus
    X11,   // the X server: its screen-saver timer suspended, DPMS switched off
};

// Holds the screen saver off from its making to its end. A desktop that
// answers org.freedesktop.ScreenSaver on the session bus is asked (Inhibit,
// and UnInhibit at the end); otherwise the X server's screen saver is
// suspended (XScreenSaverSuspend, which also stops the DPMS timer) and DPMS,
// where it was on, is switched off and on again at the end. Both are let go
// by the desktop and the server when the process dies, but for DPMS: a
// player killed outright (SIGKILL) leaves it off. Nothing is held on other
// platforms or without a display. What was done is noted in the "sldplay"
// category (debug).
class TScreenSaverInhibitor {
public:
    // Application and Reason: what the desktop shows for the hold.
    TScreenSaverInhibitor(const std::string& Application, const std::string& Reason);
    ~TScreenSaverInhibitor();
    TScreenSaverInhibitor(const TScreenSaverInhibitor&) = delete;
    TScreenSaverInhibitor& operator=(const TScreenSaverInhibitor&) = delete;

    TScreenSaverHold Hold() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

} // namespace sld
