#pragma once
// What the player is asked to do at start. A show (a player with its
// presentation stamped behind it) takes no arguments: it plays what it
// carries, whatever it was started with. The player with nothing stamped,
// the one the package installs, reads its command line:
//
//   sldplay [--window] [--screen N] FILE    plays FILE
//   sldplay --help | --version
//
// FILE is one of our shows, an old Windows show's .exe or a bare payload.

#include <string>
#include <vector>

namespace sld {

struct TStartupOptions {
    enum class TAction {
        Play,     // play File (or, for a show, its own executable)
        Help,     // print UsageText() on stdout
        Version,  // print VersionText() on stdout
        BadUsage, // print Error and the hint on stderr, exit 2
    };
    TAction Action = TAction::Play;
    // The file to play; for a show, its own executable.
    std::string File;
    // True for a show's own file, false for a file named on the command line
    // (which is first looked at for a presentation, to say when it has none).
    // Both are read as LoadPayload reads any file: an executable through its
    // word at 252, a bare payload from its first byte.
    bool OwnExecutable = false;
    // --window: a normal 1024 x 768 window with a title bar, for previewing,
    // instead of covering the screen.
    bool Windowed = false;
    // --screen N: the monitor to play on, counted from 0 in the order
    // QGuiApplication::screens() lists them; -1 (kScreenUnderPointer) for
    // the one under the mouse pointer. ChooseShowScreen takes it.
    int Screen = -1;
    // BadUsage: what was wrong, one line.
    std::string Error;
};

// Exit status of bad usage.
constexpr int ExitBadUsage = 2;
// The highest --screen accepted on the command line (a monitor that is not
// there is refused once the screens are known).
constexpr int MaxScreenOption = 63;

// The options of the player with nothing stamped; args without the
// program's name. "--opt=value" is read as "--opt value".
TStartupOptions ParseStartupOptions(const std::vector<std::string>& args);

// The options of a show: play ownExecutable, every argument ignored.
TStartupOptions ShowOptions(const std::string& ownExecutable);

std::string UsageText();    // --help, ends with a newline
std::string VersionText();  // --version, ends with a newline
// The lines bad usage prints on stderr.
std::string BadUsageText(const std::string& error);

} // namespace sld
