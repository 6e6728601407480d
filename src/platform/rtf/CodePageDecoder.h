#pragma once
// Turns the 8-bit bytes of an RTF document (\'hh escapes and raw text) into
// Unicode by the Windows code page that the current font's character set
// names, through the one code-page service (platform/codepage), which knows
// the Windows single-byte code pages (874, 1250-1258) and the East Asian
// double-byte ones.

#include <QByteArray>
#include <QString>

namespace sld {

// The Windows code page of a font character set (\fcharset): 238 -> 1250,
// 204 -> 1251 and so on; 0 for the character sets that have none of their
// own (DEFAULT_CHARSET 1, SYMBOL_CHARSET 2, OEM 255), which follow the
// document's \ansicpg.
int CodePageOfCharset(int charset);

// Decodes bytes in codePage through the code-page service. A code page it
// does not know is read as 1252; bytes that have no character, and a lead
// byte whose trail byte is missing, become U+FFFD.
QString DecodeCodePage(int codePage, const QByteArray& bytes);

} // namespace sld
