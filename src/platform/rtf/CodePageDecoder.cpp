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
    default: return 0;
    }
}

QString DecodeCodePage(int codePage, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    const int cp = IsCodePageSupported(codePage) ? codePage : 1252;
    const std::u16string text =
        CodePageToWide(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), cp);
    return QString::fromStdU16String(text);
}

char16_t SymbolFontChar(const QString& fontName, unsigned char b)
{
    const QString name = fontName.toLower();
    if (name.startsWith(u"wingdings")) {
        switch (b) {
        case 0x6C: return 0x25CF;  // black circle
        case 0x6E: return 0x25A0;  // black square
        case 0x71: return 0x2751;
        case 0x75: return 0x25C6;  // black diamond
        case 0x76: return 0x2756;
        case 0x9F: return 0x2022;
        case 0xA7: return 0x25AA;  // small black square
        case 0xA8: return 0x25FB;
        case 0xD8: return 0x27A2;  // arrowhead
        case 0xE0: return 0x2192;
        case 0xE8: return 0x2794;
        case 0xFB: return 0x2717;  // ballot x
        case 0xFC: return 0x2713;  // check mark
        case 0xFE: return 0x2611;
        default: return 0;
        }
    }
    if (!name.startsWith(u"symbol"))
        return 0;
    // Greek letters of the Symbol font, in its own order.
    static const char16_t upper[26] = {
        0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
        0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1,
        0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
    static const char16_t lower[26] = {
        0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9,
        0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1,
        0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};
    if (b >= 'A' && b <= 'Z')
        return upper[b - 'A'];
    if (b >= 'a' && b <= 'z')
        return lower[b - 'a'];
    switch (b) {
    case 0x22: return 0x2200;
    case 0x24: return 0x2203;
    case 0x27: return 0x220B;
    case 0x2D: return 0x2212;
    case 0xA5: return 0x221E;
    case 0xA7: return 0x2663;
    case 0xA8: return 0x2666;
    case 0xA9: return 0x2665;
    case 0xAA: return 0x2660;
    case 0xAB: return 0x2194;
    case 0xAC: return 0x2190;
    case 0xAD: return 0x2191;
    case 0xAE: return 0x2192;
    case 0xAF: return 0x2193;
    case 0xB0: return 0x00B0;
    case 0xB1: return 0x00B1;
    case 0xB3: return 0x2265;
    case 0xB4: return 0x00D7;
    case 0xB7: return 0x2022;  // the bullet of Word's lists
    case 0xB8: return 0x00F7;
    case 0xB9: return 0x2260;
    case 0xBB: return 0x2248;
    case 0xBC: return 0x2026;
    case 0xA3: return 0x2264;
    case 0xD6: return 0x221A;
    case 0xE5: return 0x2211;
    case 0xF2: return 0x222B;
    default: return 0;
    }
}

} // namespace sld
