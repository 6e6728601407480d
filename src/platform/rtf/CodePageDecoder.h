#pragma once
// Turns the 8-bit bytes of an RTF document (\'hh escapes and raw text) into
// Unicode by the Windows code page that the current font's character set
// names. Conversion goes through iconv, which knows the Windows single-byte
// code pages (874, 1250-1258) and the East Asian double-byte ones.

#include <QByteArray>
#include <QString>
#include <map>

namespace sld {

// The Windows code page of a font character set (\fcharset): 238 -> 1250,
// 204 -> 1251 and so on; 0 for the character sets that have none of their
// own (DEFAULT_CHARSET 1, SYMBOL_CHARSET 2, OEM 255), which follow the
// document's \ansicpg.
int CodePageOfCharset(int charset);

class CodePageDecoder {
public:
    CodePageDecoder() = default;
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    // Decodes bytes in codePage. A code page iconv does not know is read as
    // 1252; bytes that have no character become U+FFFD, and an unfinished
    // double-byte sequence at the end is dropped.
    QString Decode(int codePage, const QByteArray& bytes);

private:
    void* Converter(int codePage);   // iconv_t, opened once per code page
    std::map<int, void*> m_converters;
};

} // namespace sld
