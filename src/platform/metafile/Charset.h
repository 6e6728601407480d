#pragma once
// 8-bit text of a metafile is in the code page its font's character set
// names, or, in a symbol face, in that face's own layout; this turns it into
// Unicode.

#include "platform/metafile/GdiState.h"

#include <QString>
#include <span>
#include <cstdint>

namespace sld {

// The Windows code page of a LOGFONT character set; DEFAULT_CHARSET and
// unknown sets give the presentations' own ANSI code page, 1250.
int CodePageForCharset(int charSet);

// 8-bit text in the code page of a character set (a face name, say);
// SYMBOL_CHARSET keeps the bytes as Latin-1.
QString DecodeCharsetText(std::span<const std::uint8_t> bytes, int charSet);

// 8-bit text written in font: its code page, or the symbols a symbol face's
// bytes stand for.
QString DecodeMetafileText(std::span<const std::uint8_t> bytes, const GdiFont& font);

// UTF-16 text written in font: a symbol face's text holds its glyphs' bytes
// (as U+00xx or U+F0xx), which become the symbols they stand for; other
// text is kept.
QString MapWideMetafileText(const QString& text, const GdiFont& font);

// True when the font's text is turned into symbols, so that it is drawn in
// a text face with those characters rather than in the face it names.
bool IsMappedSymbolFont(const GdiFont& font);

} // namespace sld
