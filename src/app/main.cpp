// sldplay: plays the presentation carried inside its own executable, or,
// with nothing stamped, the one named on its command line.
#include "app/Player.h"

int main(int argc, char** argv)
{
    return sld::PlayerMain(argc, argv);
}
