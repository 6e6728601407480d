#pragma once
// The player's run from start to end, with the application object already
// made: title "Demo", the wait form, the player window, then the message
// loop, or the start-up error over the empty window.

#include <string>

namespace sld {

// Plays the presentation in the file at ExecutablePath: the player's own
// executable, or the show it was given by name (see TDemoPayload::LoadPayload).
// Returns the process's exit status: the loop's result after a normal run,
// 1 when start-up failed and its message has been shown.
int RunPlayer(const std::string& ExecutablePath);

} // namespace sld
