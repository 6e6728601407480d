#pragma once
// The two ways of holding the screen saver off, each taken and let go by
// itself; ScreenSaver.cpp picks one.

#include <cstdint>
#include <optional>
#include <string>

namespace sld::screensaver {

// org.freedesktop.ScreenSaver.Inhibit on the session bus: the cookie, or
// nothing without a session bus or a service answering there.
std::optional<std::uint32_t> InhibitOnSessionBus(const std::string& Application,
                                                 const std::string& Reason);
void UnInhibitOnSessionBus(std::uint32_t Cookie);

// The X server's part: what was changed, to be changed back.
struct TX11Hold {
    bool Suspended = false;     // XScreenSaverSuspend(True) was sent
    bool DpmsSwitched = false;  // DPMS was on and has been switched off
};
// Nothing when there is no X11 display or neither extension is there.
std::optional<TX11Hold> HoldX11();
void ReleaseX11(const TX11Hold& Hold);

} // namespace sld::screensaver
