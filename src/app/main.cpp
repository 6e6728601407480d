// sldplay: plays the presentation carried inside its own executable or, when
// it is given one by name (as the desktop entry opens a .sld or an old
// Windows presentation), the show in that file.
#include "app/Player.h"
#include "platform/system/ExePath.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // QApplication takes its own options (-platform, -display ...) out of argv.
    QApplication app(argc, argv);
    if (argc > 2) {
        std::fputs("usage: sldplay [SHOW]\n", stderr);
        return 2;
    }
    return sld::RunPlayer(argc == 2 ? std::string(argv[1]) : sld::OwnExecutablePath());
}
