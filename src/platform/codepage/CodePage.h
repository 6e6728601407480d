#pragma once
// 8-bit text and its code pages. The ANSI code page of this platform is
// UTF-8 (65001): frame names, font names, captions and paths are held as
// 8-bit strings and convert to and from UTF-16 without losing anything, even
// text that is not well formed (lone surrogates, stray bytes). The Windows
// single-byte code pages a frame definition may name (874, 1250-1258) go
// through iconv.

#include <stdexcept>
#include <string>
#include <string_view>

namespace sld {

constexpr int CP_ACP = 0;         // the system's ANSI code page
constexpr int CP_THREAD_ACP = 3;  // the calling thread's ANSI code page
constexpr int CP_UTF8 = 65001;

// Raised for a code page this system cannot convert.
class CodePageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// UTF-16 to the ANSI code page (UTF-8) and back. Any 8-bit string comes
// back byte for byte from FromAnsi then ToAnsi: a byte that is not part of
// well-formed UTF-8 becomes the lone surrogate U+DC00 + byte. Any UTF-16
// text comes back from ToAnsi then FromAnsi, lone surrogates included (as
// their three-byte forms), except that units U+DC80..U+DCFF stand for such
// bytes, so a run of them that spells UTF-8 comes back as its character.
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view text);

// True for the ANSI code pages (0, 3, 65001) and every code page iconv
// knows as CP<n> (874, 1250-1258 and the double-byte 932, 936, 949, 950
// and 1361 among them), and Mac Roman (10000).
bool IsCodePageSupported(int codePage);

// UTF-16 to a code page. A character the code page cannot show becomes '?',
// as the old conversion's default character. Throws CodePageError for a
// code page that is not supported.
std::string WideToCodePage(std::u16string_view text, int codePage);

// A code page's bytes to UTF-16. A byte the code page leaves undefined
// becomes U+FFFD. Throws CodePageError for a code page that is not supported.
std::u16string CodePageToWide(std::string_view text, int codePage);

} // namespace sld
