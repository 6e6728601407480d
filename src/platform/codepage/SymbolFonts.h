#pragma once
// The symbol faces (Symbol, Wingdings, MT Extra) carry no code page: a byte
// of their text names a glyph of the face itself. Text written in them is
// turned into the Unicode characters those glyphs show, so that any text
// face with those characters draws it. One table per face, shared by every
// reader of 8-bit text (rich text, metafiles).

#include <string>
#include <string_view>

namespace sld {

enum class SymbolEncoding {
    None,        // a text face: its bytes go through its code page
    Symbol,      // Symbol and faces made to its layout (Greek, mathematics)
    Wingdings,   // Wingdings (bullets, arrows, check marks)
    MtExtra,     // MT Extra, the equation editors' companion face
    Unknown,     // another dingbat face: no table, its bytes stay as they are
};

constexpr int kSymbolCharset = 2;   // SYMBOL_CHARSET of a LOGFONT and of \fcharset

// The encoding of a face's 8-bit text, by its name and character set: the
// faces named above by name whatever their character set; another face with
// SYMBOL_CHARSET takes Symbol's layout unless it is a dingbat face known to
// differ from it (Wingdings 2 and 3, Webdings, Marlett, ...).
SymbolEncoding SymbolEncodingOf(std::u16string_view face, int charset);

// The character a byte stands for; 0 where the face has no glyph there or
// the glyph has no Unicode counterpart (the caller then keeps the byte).
char16_t SymbolToUnicode(SymbolEncoding encoding, unsigned char byte);

// A whole text: bytes of a symbol face (a unit of UTF-16 text written in
// one may also hold the byte as U+F0xx, the faces' private-use layout)
// turned into the characters they show. Bytes without a counterpart stay
// as Latin-1 characters. Text of encoding None comes back unchanged.
std::u16string SymbolTextToUnicode(SymbolEncoding encoding, std::string_view bytes);
std::u16string SymbolTextToUnicode(SymbolEncoding encoding, std::u16string_view units);

} // namespace sld
