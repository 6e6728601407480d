#pragma once
// The sample show's metafile pictures, written by the fixture writer:
// tools/mkmetafile saves them as samples/metafiles/logo.wmf and
// diagram.emf, and a test checks that the saved files are these bytes.

#include <string>

namespace mftest {

std::string LogoWmf();      // 240 x 80 pixels, placeable WMF in twips
std::string DiagramEmf();   // 640 x 400 pixels, EMF on a 96-dpi device

} // namespace mftest
