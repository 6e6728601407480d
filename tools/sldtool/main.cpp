// sldtool: packs, inspects, extracts and re-bundles presentations.
#include "Command.h"

int main(int argc, char** argv)
{
    return sldtool::ToolMain(argc, argv);
}
