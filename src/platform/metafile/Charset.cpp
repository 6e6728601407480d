#include "platform/metafile/Charset.h"

#include "platform/codepage/SymbolFonts.h"

#include <QStringDecoder>

namespace sld {

int CodePageForCharset(int charSet)
{
    switch (charSet) {
    case 0: return 1252;     // ANSI_CHARSET
    case 77: return 10000;   // MAC_CHARSET
    case 128: return 932;    // SHIFTJIS_CHARSET
    case 129: return 949;    // HANGUL_CHARSET
    case 134: return 936;    // GB2312_CHARSET
    case 136: return 950;    // CHINESEBIG5_CHARSET
    case 161: return 1253;   // GREEK_CHARSET
    case 162: return 1254;   // TURKISH_CHARSET
    case 163: return 1258;   // VIETNAMESE_CHARSET
    case 177: return 1255;   // HEBREW_CHARSET
    case 178: return 1256;   // ARABIC_CHARSET
    case 186: return 1257;   // BALTIC_CHARSET
    case 204: return 1251;   // RUSSIAN_CHARSET
    case 222: return 874;    // THAI_CHARSET
    case 238: return 1250;   // EASTEUROPE_CHARSET
    case 255: return 437;    // OEM_CHARSET
    default: return 1250;    // DEFAULT_CHARSET: the system's ANSI code page
    }
}

namespace {

SymbolEncoding EncodingOf(const GdiFont& font)
{
    return SymbolEncodingOf(font.face.toStdU16String(), font.charSet);
}

} // namespace

bool IsMappedSymbolFont(const GdiFont& font)
{
    const SymbolEncoding e = EncodingOf(font);
    return e != SymbolEncoding::None && e != SymbolEncoding::Unknown;
}

QString MapWideMetafileText(const QString& text, const GdiFont& font)
{
    const SymbolEncoding e = EncodingOf(font);
    if (e == SymbolEncoding::None || e == SymbolEncoding::Unknown)
        return text;
    return QString::fromStdU16String(SymbolTextToUnicode(e, text.toStdU16String()));
}

QString DecodeMetafileText(std::span<const std::uint8_t> bytes, const GdiFont& font)
{
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    const SymbolEncoding e = EncodingOf(font);
    if (e != SymbolEncoding::None) {
        // A symbol face: the bytes name its glyphs. A face without a table
        // keeps them byte for byte.
        return QString::fromStdU16String(
            SymbolTextToUnicode(e, std::string_view(raw.constData(), std::size_t(raw.size()))));
    }
    return DecodeCharsetText(bytes, font.charSet);
}

// FIXME: the code pages go through Qt's decoders here, not yet through the
// code-page service's conversion, which lacks the Mac code page (10000).
QString DecodeCharsetText(std::span<const std::uint8_t> bytes, int charSet)
{
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (charSet == kSymbolCharset)   // no code page: the bytes as they are
        return QString::fromLatin1(raw);
    const int cp = CodePageForCharset(charSet);
    QByteArray name;
    switch (cp) {
    case 932: name = "Shift_JIS"; break;
    case 936: name = "GBK"; break;
    case 949: name = "windows-949"; break;
    case 950: name = "Big5"; break;
    case 10000: name = "macintosh"; break;
    case 437: name = "IBM437"; break;
    case 874: name = "windows-874"; break;
    default: name = "windows-" + QByteArray::number(cp); break;
    }
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return QString::fromLatin1(raw);
    return decoder.decode(raw);
}

} // namespace sld
