// mkmetafile: writes the sample pictures logo.wmf and diagram.emf into the
// folder given, from the same generator the tests check them against.

#include "SampleMetafiles.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkmetafile <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (auto [name, bytes] : {std::pair{"logo.wmf", mftest::LogoWmf()},
                               std::pair{"diagram.emf", mftest::DiagramEmf()}}) {
        const std::string path = dir + "/" + name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "mkmetafile: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
