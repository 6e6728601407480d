#pragma once
// 8-bit text of a metafile is in the code page its font's character set
// names; this turns it into Unicode.

#include <QString>
#include <span>
#include <cstdint>

namespace sld {

// The Windows code page of a LOGFONT character set; DEFAULT_CHARSET and
// unknown sets give the presentations' own ANSI code page, 1250.
int CodePageForCharset(int charSet);

QString DecodeMetafileText(std::span<const std::uint8_t> bytes, int charSet);

} // namespace sld
