// sldplay: plays the presentation carried inside its own executable.
#include "app/Player.h"
#include "platform/system/ExePath.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return sld::RunPlayer(sld::OwnExecutablePath());
}
