// Writes the costly tiny shows into DIR, one bare payload each (what
// sldtool reads and bundles), with the slide each measurement shows:
//   make-budget-shows DIR      -> DIR/<name>.sld and DIR/list (name slide)
// With --seeds it writes the slide fuzz target's seeds of the same shows
// instead (DIR/<name>), those that fit its 64 KiB inputs.
#include "BudgetFixtures.h"

#include "demo/Payload.h"

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace budgetfix;

namespace {

struct TNamed {
    const char* name;
    TShow show;
    int slide;   // from 1, as sldtool counts
};

void Write(const fs::path& path, const Bytes& b)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const bool seeds = argc == 3 && std::string(argv[1]) == "--seeds";
    if (argc != 2 && !seeds) {
        std::fprintf(stderr, "usage: make-budget-shows [--seeds] DIR\n");
        return 2;
    }
    const fs::path dir = argv[argc - 1];
    fs::create_directories(dir);
    const TNamed shows[] = {
        {"run-length-bitmaps", RunLengthBitmaps(64), 1},
        // The second slide: the common part's pictures after a slide change.
        {"large-common-pictures", LargeCommonPictures(seeds ? 8 : 40), 2},
        {"stretched-dibs-in-a-metafile", StretchedDibs(2000), 1},
        {"stretched-dibs-in-rich-text", StretchedDibsInRtf(200), 1},
        {"tiled-tiny-metafile", TiledTinyMetafile(), 1},
        {"deflate-bomb", DeflateBomb(seeds ? 48 : (sld::MaxInflatedPart >> 20) + 1), 1},
    };
    std::ofstream list;
    if (!seeds)
        list.open(dir / "list");
    for (const TNamed& s : shows) {
        if (seeds) {
            const Bytes input = FuzzInput(s.show);
            if (input.size() <= 65536)
                Write(dir / s.name, input);
        } else {
            Write(dir / (std::string(s.name) + ".sld"), Payload(s.show));
            list << s.name << ' ' << s.slide << '\n';
        }
    }
    return 0;
}
