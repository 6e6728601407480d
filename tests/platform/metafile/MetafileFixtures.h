#pragma once
// The hand-made pictures the tests render: each a few records, with a
// reference device chosen so that one logical unit is one pixel of a
// 100 x 100 picture unless the fixture maps otherwise.

#include "MetafileWriter.h"

#include <QImage>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace mftest {

// Placeable WMF, box 0..100 at 96 units per inch: 100 x 100 pixels, with
// its window set to the box as real files do.
WmfWriter Wmf100();
// EMF 100 x 100 pixels: frame 10 mm on a device of 10 pixels per mm.
EmfWriter Emf100();

struct RenderCase {
    std::string name;
    std::string bytes;
    QSize size;                                    // image and destination size
    std::function<void(QImage&)> expected;         // paints the expected picture
    int channel = 0;                               // tolerance per channel
    double badFraction = 0;                        // share of pixels allowed off
};

std::vector<RenderCase> RenderCases();

// Test names print instead of the cases' bytes.
inline void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

// Every fixture, for the malformed-input loops.
std::vector<std::pair<std::string, std::string>> AllFixtures();

} // namespace mftest
