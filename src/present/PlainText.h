#pragma once
// Plain text on a slide: word-wrapped UTF-16 text in one font, drawn the way
// DrawText drew it (word breaks, line breaks, no prefix characters, clipped
// to its rectangle), with the code page helpers it relies on.

#include "demo/FrameGeometry.h"
#include "present/Canvas.h"

#include <cstdint>
#include <string>

namespace sld {

// Which DrawText flavour draws: this platform always draws Unicode; the 8-bit
// path of the old 9x family stays callable so its conversion can be checked.
enum class TTextPath { Unicode, Ansi };

// Draws Text into R: centred if Center, else right-aligned if Right, else
// left-aligned; from R's top, transparent, clipped to R. The canvas font's
// character set becomes that of CodePage (DEFAULT_CHARSET for 0).
void DrawWideText(TCanvas& Canvas, const TPixelRect& R, const std::u16string& Text, bool Center,
                  bool Right, std::int32_t CodePage, TTextPath Path = TTextPath::Unicode);

// Text in the 8-bit encoding of CodePage (0: the system's ANSI code page);
// empty when the code page cannot be converted.
std::string WideToAnsi(const std::u16string& Text, std::int32_t CodePage);

// The GDI character set of a Windows code page; DEFAULT_CHARSET when none.
std::int32_t CharsetOfCodePage(std::int32_t CodePage);

} // namespace sld
