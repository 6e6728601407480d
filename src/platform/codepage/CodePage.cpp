#include "platform/codepage/CodePage.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <unordered_map>
#include <vector>
#include <algorithm>

namespace sld {

namespace {

bool isHigh(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// Low surrogates that stand for a single byte which was not UTF-8.
bool isEscape(char32_t u) { return u >= 0xDC80 && u <= 0xDCFF; }

void putUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// One decoded step of FromAnsi: a code point (surrogates included, as their
// three-byte form allows) and its byte count, or length 0 when the bytes at
// pos do not begin a sequence we accept.
struct Step {
    char32_t cp = 0;
    std::size_t len = 0;
};

Step decodeUtf8(std::string_view s, std::size_t pos)
{
    const auto b = [&](std::size_t i) -> unsigned { return (unsigned char)s[pos + i]; };
    const auto cont = [&](std::size_t i) { return pos + i < s.size() && (b(i) & 0xC0) == 0x80; };
    const unsigned b0 = b(0);
    if (b0 < 0x80)
        return {b0, 1};
    if (b0 >= 0xC2 && b0 <= 0xDF && cont(1))
        return {char32_t(((b0 & 0x1F) << 6) | (b(1) & 0x3F)), 2};
    if (b0 >= 0xE0 && b0 <= 0xEF && cont(1) && cont(2)) {
        const char32_t c = ((b0 & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        // Overlong forms, and the three-byte forms of the escape range, which
        // ToAnsi never writes (it writes those units as single bytes).
        if (c < 0x800 || isEscape(c))
            return {};
        return {c, 3};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        const char32_t c = ((b0 & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
                           (b(3) & 0x3F);
        if (c < 0x10000 || c > 0x10FFFF)
            return {};
        return {c, 4};
    }
    return {};
}

std::string iconvName(int codePage)
{
    // iconv knows the Mac Roman code page only by its own name.
    if (codePage == 10000)
        return "MACINTOSH";
    return "CP" + std::to_string(codePage);
}

bool isAnsi(int codePage)
{
    return codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == CP_UTF8;
}

// Converts in one go; at an input sequence the target cannot take, writes
// `replacement` and steps over `step` input bytes.
std::string convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, std::size_t step)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        throw CodePageError(std::string("Unsupported code page: ") +
                            (std::string_view(to).starts_with("CP") ? to : from));
    std::string out;
    char buffer[1024];
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, std::size_t(outPtr - buffer));
        if (rc != std::size_t(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ (not representable / not defined) or EINVAL (cut short).
        out.append(replacement);
        const std::size_t n = std::min(step, inLeft);
        inPtr += n;
        inLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Code pages with combining characters (1255, 1258) hold the last
    // character back until told that nothing follows.
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, std::size_t(outPtr - buffer));
    iconv_close(cd);
    return out;
}

} // namespace

std::string ToAnsi(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t u = text[i];
        if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            putUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (isEscape(u)) {
            out += char(u - 0xDC00);
        } else {
            putUtf8(out, u);
        }
    }
    return out;
}

std::u16string FromAnsi(std::string_view text)
{
    // Split into sequences first; a byte that begins no accepted sequence is
    // a step of its own (len 0 marks it).
    struct Seq {
        Step st;
        std::size_t pos;
        bool escape;
    };
    std::vector<Seq> seqs;
    seqs.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Step st = decodeUtf8(text, pos);
        seqs.push_back({st, pos, st.len == 0});
        pos += st.len == 0 ? 1 : st.len;
    }
    // A high surrogate in its three-byte form followed by something that
    // yields a low surrogate would pair up in UTF-16 and come back as one
    // four-byte sequence; such a sequence keeps its bytes as escaped bytes
    // (which are low surrogates themselves, so this is decided from the end).
    bool nextIsLow = false;
    for (std::size_t i = seqs.size(); i-- > 0;) {
        Seq& q = seqs[i];
        if (!q.escape && isHigh(q.st.cp) && nextIsLow)
            q.escape = true;
        nextIsLow = q.escape || isLow(q.st.cp);
    }
    std::u16string out;
    out.reserve(text.size());
    for (const Seq& q : seqs) {
        if (q.escape) {
            const std::size_t n = q.st.len == 0 ? 1 : q.st.len;
            for (std::size_t i = 0; i < n; ++i)
                out += char16_t(0xDC00 + (unsigned char)text[q.pos + i]);
        } else if (q.st.cp >= 0x10000) {
            out += char16_t(0xD800 + ((q.st.cp - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((q.st.cp - 0x10000) & 0x3FF));
        } else {
            out += char16_t(q.st.cp);
        }
    }
    return out;
}

bool IsCodePageSupported(int codePage)
{
    if (isAnsi(codePage))
        return true;
    if (codePage <= 0)
        return false;
    static std::mutex mutex;
    static std::unordered_map<int, bool> known;
    std::lock_guard lock(mutex);
    auto it = known.find(codePage);
    if (it != known.end())
        return it->second;
    iconv_t cd = iconv_open("UTF-16LE", iconvName(codePage).c_str());
    const bool ok = cd != iconv_t(-1);
    if (ok)
        iconv_close(cd);
    known.emplace(codePage, ok);
    return ok;
}

std::string WideToCodePage(std::u16string_view text, int codePage)
{
    if (isAnsi(codePage))
        return ToAnsi(text);
    if (!IsCodePageSupported(codePage))
        throw CodePageError("Unsupported code page: " + std::to_string(codePage));
    const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    return convert(iconvName(codePage).c_str(), "UTF-16LE", bytes, "?", 2);
}

std::u16string CodePageToWide(std::string_view text, int codePage)
{
    if (isAnsi(codePage))
        return FromAnsi(text);
    if (!IsCodePageSupported(codePage))
        throw CodePageError("Unsupported code page: " + std::to_string(codePage));
    static const char replacement[] = {char(0xFD), char(0xFF)};  // U+FFFD, little-endian
    const std::string bytes = convert("UTF-16LE", iconvName(codePage).c_str(), text,
                                      std::string_view(replacement, 2), 1);
    std::u16string out(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = char16_t((unsigned char)bytes[2 * i] | ((unsigned char)bytes[2 * i + 1] << 8));
    return out;
}

} // namespace sld
