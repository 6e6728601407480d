#include "platform/rtf/CodePageDecoder.h"

#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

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

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

std::string IconvName(int codePage)
{
    switch (codePage) {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    case 437: return "CP437";
    case 850: return "CP850";
    case 852: return "CP852";
    default: return "CP" + std::to_string(codePage);
    }
}

} // namespace

CodePageDecoder::~CodePageDecoder()
{
    for (auto& [cp, cd] : m_converters)
        if (cd != kNoConverter)
            iconv_close(static_cast<iconv_t>(cd));
}

void* CodePageDecoder::Converter(int codePage)
{
    auto it = m_converters.find(codePage);
    if (it != m_converters.end())
        return it->second;
    iconv_t cd = iconv_open("UTF-16LE", IconvName(codePage).c_str());
    m_converters[codePage] = cd;
    return cd;
}

QString CodePageDecoder::Decode(int codePage, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    iconv_t cd = static_cast<iconv_t>(Converter(codePage));
    if (cd == kNoConverter)
        cd = static_cast<iconv_t>(Converter(1252));
    if (cd == kNoConverter)
        return QString::fromLatin1(bytes);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    QString out;
    std::vector<char> buf(4 * static_cast<std::size_t>(bytes.size()) + 8);
    char* in = const_cast<char*>(bytes.constData());
    std::size_t inLeft = static_cast<std::size_t>(bytes.size());
    while (inLeft > 0) {
        char* o = buf.data();
        std::size_t oLeft = buf.size();
        std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(reinterpret_cast<const QChar*>(buf.data()),
                   static_cast<qsizetype>((buf.size() - oLeft) / 2));
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == EILSEQ) {       // a byte with no character: show it as such
            out.append(QChar(0xFFFD));
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else if (errno == EINVAL) { // a lead byte without its trail byte
            break;
        } else if (errno != E2BIG) {
            break;
        }
    }
    return out;
}

} // namespace sld
