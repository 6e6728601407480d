/*
 * Maps charset numbers to code pages and turns bytes in a code page into a QString by way of
 * UTF-16.
 */
#include "platform/rtf/CodePageDecoder.h"

#include "platform/codepage/CodePage.h"

#include <string>
#include <string_view>

namespace sld {

int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;    // ANSI
    case 77: return 10000;  // Mac Roman
    case 128: return 932;   // Shift JIS
    case 129: return 949;   // Hangul
    case 130: return 1361;  // Johab
    case 134: return 936;   // GB 2312
    case 136: return 950;   // Big5
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Central European
    // 0 tells the caller that the charset is not in the table.
    default: return 0;
    }
}

QString DecodeCodePage(int codePage, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    // An unsupported page is read as 1252, so text still comes out, though characters beyond ASCII
    // may be wrong.
    const int cp = IsCodePageSupported(codePage) ? codePage : 1252;
    // The length goes along explicitly, so a zero byte in the data does not cut the view short.
    const std::u16string text =
        CodePageToWide(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), cp);
    return QString::fromStdU16String(text);
}

} // namespace sld
