// Build-time generator: turns the readable string table (id, language,
// UTF-8 text, one entry a line) into a C++ source holding the blob in the
// string-table layout, so the texts travel inside the executable.
//
// Usage: sld_strtab_gen <strings.tsv> <output.cpp>

#include "text/StringTable.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Strict UTF-8 to UTF-16: the source table must be well formed.
std::u16string Utf8ToUtf16(const std::string& s, int line)
{
    std::u16string out;
    std::size_t i = 0;
    auto bad = [&]() {
        throw std::runtime_error("line " + std::to_string(line) + ": text is not UTF-8");
    };
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else bad();
        if (i + extra >= s.size() && extra > 0)
            bad();
        for (int k = 1; k <= extra; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                bad();
            cp = (cp << 6) | (t & 0x3F);
        }
        static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            bad();
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return out;
}

unsigned long Number(const std::string& s, int line, const char* what)
{
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("line " + std::to_string(line) + ": bad " + what + " '" + s + "'");
    return std::stoul(s);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: sld_strtab_gen <strings.tsv> <output.cpp>\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::vector<sld::TStringEntry> entries;
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            if (text.empty() || text[0] == '#')
                continue;
            const auto t1 = text.find('\t');
            const auto t2 = t1 == std::string::npos ? t1 : text.find('\t', t1 + 1);
            if (t2 == std::string::npos)
                throw std::runtime_error("line " + std::to_string(line) + ": expected id, language and text");
            const unsigned long id = Number(text.substr(0, t1), line, "id");
            const unsigned long lang = Number(text.substr(t1 + 1, t2 - t1 - 1), line, "language");
            if (lang > 0xFFFF)
                throw std::runtime_error("line " + std::to_string(line) + ": bad language");
            entries.push_back({static_cast<std::uint32_t>(id), static_cast<std::uint16_t>(lang),
                               Utf8ToUtf16(text.substr(t2 + 1), line)});
        }
        const std::vector<std::uint8_t> blob = sld::BuildStringTableBlob(entries);

        std::ostringstream out;
        out << "// Generated from strings.tsv by sld_strtab_gen; do not edit.\n"
               "#include \"text/StringTableBlob.h\"\n\n"
               "namespace {\nconst std::uint8_t kBlob[] = {";
        for (std::size_t i = 0; i < blob.size(); ++i)
            out << (i % 16 == 0 ? "\n    " : " ") << unsigned(blob[i]) << ',';
        out << "\n};\n} // namespace\n\n"
               "std::span<const std::uint8_t> sld::StringTableBlob()\n{\n"
               "    return {kBlob, sizeof kBlob};\n}\n";
        std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
        o << out.str();
        if (!o)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "sld_strtab_gen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
