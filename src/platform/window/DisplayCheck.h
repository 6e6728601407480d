#pragma once
// Whether the window system the toolkit will use is there, asked before the
// application object is made: without one the toolkit aborts the process
// with a message of its own; the player says so in one line instead.

#include <optional>
#include <string>

struct xcb_connection_t;

namespace sld {

// Asks on construction. The platform is the one QT_QPA_PLATFORM names; one
// that needs no display (offscreen, minimal, vnc) always can start. X is
// asked for real, and the connection is held until Release() or the end of
// the check: an X server whose last client leaves resets itself, and one
// that has no other client yet (a kiosk's X started with the show alone)
// would refuse the toolkit's own connection while it does. Wayland is taken
// to be there when WAYLAND_DISPLAY is set.
class TDisplayCheck {
public:
    TDisplayCheck();
    ~TDisplayCheck();
    TDisplayCheck(const TDisplayCheck&) = delete;
    TDisplayCheck& operator=(const TDisplayCheck&) = delete;

    // Why no window can be shown ("DISPLAY is not set", "cannot open the X
    // display :7"), or nothing when the toolkit's platform can start.
    const std::optional<std::string>& NoDisplayReason() const { return m_reason; }
    // Lets the X connection go (once the toolkit holds its own).
    void Release();

private:
    std::optional<std::string> noX();
    std::optional<std::string> m_reason;
    xcb_connection_t* m_connection = nullptr;
};

} // namespace sld
