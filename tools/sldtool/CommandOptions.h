#pragma once
// Option values shared by the commands that draw slides.

#include <QSize>
#include <QString>

namespace sldtool {

class TArgs;

constexpr int kMaxSurfaceSide = 16384;  // larger surfaces are refused, not allocated

// A whole number from lo to hi, else UsageError naming the option.
int ParseNumberOption(const QString& text, int lo, int hi, const char* option);
// "WxH", each side from 1 to kMaxSurfaceSide.
QSize ParseSizeOption(const QString& text, const char* option = "--size");
// The screen the slides are composed for: --size WxH, default 1024x768.
QSize SurfaceSizeOption(const TArgs& args);

// Drawing text needs the graphical application object; without it, an
// InputError saying that work (e.g. "rendering") needs it.
void RequireGraphicalApplication(const char* work);

// The progress text under slide k (from 1) of n: resource string 11.
QString ProgressText(int k, int n);

} // namespace sldtool
