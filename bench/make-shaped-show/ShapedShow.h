#pragma once
// What the benchmark knows of the show make-shaped-show builds.

#include <QRgb>

namespace sld::bench {

constexpr int ShapedSlides = 42;             // 43 parts with the common part
constexpr QRgb ShapedBackground = 0xFFEBE6D2;  // the background tile's one colour
constexpr int MetafileSlide = 5;
constexpr int LongestRtfSlide = 8;
constexpr int HeaviestBitmapSlide = 12;      // full-screen pictures of 24, 1 and 8 bits
constexpr int BigClipSlide = 21;             // the 9.7 MB slide, nearly all its clip

} // namespace sld::bench
