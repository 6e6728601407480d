#pragma once
// sldtool render: composes slides off-screen with the player's own
// composition and writes them as PNG files.
//
//   sldtool render FILE --slide N [--size WxH] [--dpi D] -o OUT.png
//   sldtool render FILE --all DIR [--size WxH] [--dpi D]
//
// N counts from 1; the size defaults to 1024x768, the resolution to 96 dpi.
// --all writes DIR/slide-001.png, slide-002.png, ...

#include <string>
#include <vector>

namespace sldtool {

// args are the words after "render". Returns the exit status; messages go
// to stderr. Needs a QGuiApplication (fonts).
int RunRender(const std::vector<std::string>& args);

// One line of the tool's usage text.
extern const char* const RenderUsage;

} // namespace sldtool
