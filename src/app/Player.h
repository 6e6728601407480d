#pragma once
// The player's run from start to end: the command line (for the player with
// nothing stamped), the checks that need no display, the application
// object, then title "Demo", the wait form, the player window and the
// message loop, or the start-up error over the empty window.

#include "app/StartupOptions.h"

#include "platform/window/ShowScreen.h"

#include <string>

namespace sld {

// The whole process after main(): returns its exit status. 0 after a
// show, or for --help and --version; 1 when it could not start (no display,
// no presentation, a damaged one, too small a screen); 2 on bad usage.
int PlayerMain(int argc, char** argv);

// What PlayerMain does once it knows what to play and a display is there:
// plays it, with the application object already made, full screen on the
// monitor Start.Screen names (see ChooseShowScreen; by default the one
// under the mouse pointer). Returns the loop's result after a normal run, 1
// when start-up failed and its message has been shown.
int RunPlayer(const TStartupOptions& Start);
// The show in the file at ExecutablePath, on the monitor Screen names.
int RunPlayer(const std::string& ExecutablePath, int Screen = kScreenUnderPointer);

} // namespace sld
