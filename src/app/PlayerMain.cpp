// The player's process before and around the application object: which
// presentation, whether there is one, whether there is a display.
#include "app/Player.h"

#include "demo/Payload.h"
#include "platform/log/Log.h"
#include "platform/system/ExePath.h"
#include "platform/window/DisplayCheck.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <vector>

namespace sld {

namespace {

void printTo(std::FILE* stream, const std::string& text)
{
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

// A file named on the command line that holds no presentation, or cannot be
// read, is said in one line on stderr; true when it was.
bool reportUnplayable(const TStartupOptions& options)
{
    if (options.OwnExecutable)
        return false;
    try {
        if (TDemoPayload::LocatePayload(options.File) != TPayloadPlace::None)
            return false;
        printTo(stderr, options.File + ": no presentation found\n");
    } catch (const TDemoDataError& e) {
        printTo(stderr, "sldplay: " + e.Detail() + "\n");
    }
    return true;
}

// A monitor --screen names that is not there.
bool reportMissingScreen(const TStartupOptions& options)
{
    const qsizetype count = QGuiApplication::screens().size();
    if (options.Screen < count)
        return false;
    printTo(stderr, "sldplay: there is no screen " + std::to_string(options.Screen) + " (screens 0 to " +
                        std::to_string(count - 1) + ")\n");
    return true;
}

} // namespace

int PlayerMain(int argc, char** argv)
{
    QuietRuntimeDirWarning();
    const std::string own = OwnExecutablePath();
    // A show plays what it carries: its arguments are not read.
    const TStartupOptions options =
        TDemoPayload::HasPayloadWord(own)
            ? ShowOptions(own)
            : ParseStartupOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (options.Action) {
    case TStartupOptions::TAction::Help:
        printTo(stdout, UsageText());
        return 0;
    case TStartupOptions::TAction::Version:
        printTo(stdout, VersionText());
        return 0;
    case TStartupOptions::TAction::BadUsage:
        printTo(stderr, BadUsageText(options.Error));
        return ExitBadUsage;
    case TStartupOptions::TAction::Play:
        break;
    }
    // Without a display the line above is all; with one the player goes on
    // to its own message 100 over the empty window, as a show would.
    const bool unplayable = reportUnplayable(options);
    TDisplayCheck display;
    if (const auto& reason = display.NoDisplayReason()) {
        if (!unplayable)
            printTo(stderr, "sldplay: no display: " + *reason + "\n");
        return 1;
    }
    // The toolkit sees no argument of ours (nor a show's): only the name.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    display.Release();
    if (reportMissingScreen(options))
        return 1;
    const int status = RunPlayer(options);
    return unplayable ? 1 : status;
}

} // namespace sld
