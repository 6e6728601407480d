#pragma once
// Whether the window system the toolkit will use is there, asked before the
// application object is made: without one the toolkit aborts the process
// with a message of its own; the player says so in one line instead.

#include <optional>
#include <string>

namespace sld {

// Why no window can be shown ("DISPLAY is not set", "cannot open the X
// display :7"), or nothing when the toolkit's platform can start. The
// platform is the one QT_QPA_PLATFORM names; one that needs no display
// (offscreen, minimal, vnc) always can. X is asked for real: a connection is
// made and closed again. Wayland is taken to be there when WAYLAND_DISPLAY is set.
std::optional<std::string> NoDisplayReason();

} // namespace sld
