// sldtool: packs, inspects, extracts and re-bundles presentations.
#include "Command.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    sldtool::TToolIo io{out, err, QCoreApplication::applicationFilePath()};
    const int rc = sldtool::RunTool(app.arguments().mid(1), io);
    out.flush();
    err.flush();
    return rc;
}
