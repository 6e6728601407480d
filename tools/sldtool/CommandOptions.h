#pragma once
// Option values shared by the commands that draw slides.

#include <QSize>
#include <QString>

namespace sldtool {

constexpr int kMaxSurfaceSide = 16384;  // larger surfaces are refused, not allocated

// A whole number from lo to hi, else UsageError naming the option.
int ParseNumberOption(const QString& text, int lo, int hi, const char* option);
// "WxH", each side from 1 to kMaxSurfaceSide.
QSize ParseSizeOption(const QString& text, const char* option = "--size");

// The progress text under slide k (from 1) of n: resource string 11.
QString ProgressText(int k, int n);

} // namespace sldtool
