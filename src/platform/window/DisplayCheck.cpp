#include "platform/window/DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace sld {

namespace {

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Why X cannot be reached, or nothing.
std::optional<std::string> noX()
{
    const std::string display = env("DISPLAY");
    if (display.empty())
        return "DISPLAY is not set";
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return "cannot open the X display " + display;
    return std::nullopt;
}

} // namespace

std::optional<std::string> NoDisplayReason()
{
    // QT_QPA_PLATFORM may list platforms to try in turn, "wayland;xcb".
    const std::string platforms = env("QT_QPA_PLATFORM");
    const bool wantsX = platforms.empty() || platforms.find("xcb") != std::string::npos;
    const bool wantsWayland = platforms.empty() || platforms.find("wayland") != std::string::npos;
    if (!wantsX && !wantsWayland)
        return std::nullopt;
    if (wantsWayland && !env("WAYLAND_DISPLAY").empty())
        return std::nullopt;
    if (!wantsX)
        return std::string("WAYLAND_DISPLAY is not set");
    std::optional<std::string> x = noX();
    if (x && wantsWayland)
        *x += " (nor WAYLAND_DISPLAY)";
    return x;
}

} // namespace sld
