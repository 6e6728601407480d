#include "Command.h"

#include "platform/log/Log.h"
#include "platform/tempfile/TempFile.h"

#include <QGuiApplication>

#include <cstdlib>

namespace sldtool {

int ToolMain(int argc, char** argv)
{
    sld::QuietRuntimeDirWarning();
    // The private directory's cleanup on signals comes first, so that the
    // outputs' own (OutputFile.h) can pass the signals on to it.
    sld::HookPrivateTempDirCleanup();
    // render draws text, which needs the graphical application object; with
    // no display named it draws off-screen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    TToolIo io{out, err, QCoreApplication::applicationFilePath()};
    const int rc = RunTool(app.arguments().mid(1), io);
    out.flush();
    err.flush();
    return rc;
}

} // namespace sldtool
