// sldtool: packs, inspects, extracts and re-bundles presentations.
#include "Command.h"

#include <QGuiApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    // render draws text, which needs the graphical application object; with
    // no display named it draws off-screen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    sldtool::TToolIo io{out, err, QCoreApplication::applicationFilePath()};
    const int rc = sldtool::RunTool(app.arguments().mid(1), io);
    out.flush();
    err.flush();
    return rc;
}
