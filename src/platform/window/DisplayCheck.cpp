/*
 * Decides in the constructor, from environment variables and at most one trial X connection,
 * whether a window can be shown. A Wayland display settles the matter before X is tried, and a
 * connection noX() opens stays in m_connection until released.
 */
#include "platform/window/DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace sld {

namespace {

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

TDisplayCheck::TDisplayCheck()
{
    // QT_QPA_PLATFORM may list platforms to try in turn, "wayland;xcb".
    const std::string platforms = env("QT_QPA_PLATFORM");
    // Unset wants both platforms; "offscreen" contains neither name, so the constructor returns
    // without a reason.
    const bool wantsX = platforms.empty() || platforms.find("xcb") != std::string::npos;
    const bool wantsWayland = platforms.empty() || platforms.find("wayland") != std::string::npos;
    if (!wantsX && !wantsWayland)
        return;
    if (wantsWayland && !env("WAYLAND_DISPLAY").empty())
        return;
    if (!wantsX) {
        m_reason = "WAYLAND_DISPLAY is not set";
        return;
    }
    m_reason = noX();
    if (m_reason && wantsWayland)
        *m_reason += " (nor WAYLAND_DISPLAY)";
}

TDisplayCheck::~TDisplayCheck()
{
    Release();
}

void TDisplayCheck::Release()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    // Clearing the pointer lets the destructor call Release() again without a second disconnect.
    m_connection = nullptr;
}

std::optional<std::string> TDisplayCheck::noX()
{
    const std::string display = env("DISPLAY");
    if (display.empty())
        return "DISPLAY is not set";
    m_connection = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns an object even on failure, which must still be disconnected.
    if (xcb_connection_has_error(m_connection) != 0) {
        Release();
        return "cannot open the X display " + display;
    }
    return std::nullopt;
}

} // namespace sld
