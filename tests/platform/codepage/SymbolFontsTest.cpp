// The symbol faces' bytes turned into the characters their glyphs show.

#include "platform/codepage/SymbolFonts.h"

#include <gtest/gtest.h>

using namespace sld;

namespace {

struct SymbolCase {
    const char* name;
    const char16_t* face;
    int charset;
    unsigned char byte;
    char16_t expected;   // 0: no character, the caller keeps the byte
};

void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.name; }

class SymbolByte : public testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolByte, StandsForItsGlyph)
{
    const SymbolCase& c = GetParam();
    EXPECT_EQ(int(SymbolToUnicode(SymbolEncodingOf(c.face, c.charset), c.byte)), int(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    SymbolFonts, SymbolByte,
    testing::Values(
        SymbolCase{"symbol_W_is_capital_omega", u"Symbol", 2, 'W', u'\u03A9'},
        SymbolCase{"symbol_D_is_capital_delta", u"Symbol", 2, 'D', u'\u0394'},
        SymbolCase{"symbol_p_is_small_pi", u"Symbol", 2, 'p', u'\u03C0'},
        SymbolCase{"symbol_E5_is_n_ary_sum", u"Symbol", 2, 0xE5, u'\u2211'},
        SymbolCase{"symbol_AE_is_right_arrow", u"Symbol", 2, 0xAE, u'\u2192'},
        SymbolCase{"symbol_B7_is_bullet", u"Symbol", 2, 0xB7, u'\u2022'},
        SymbolCase{"symbol_digit_stays", u"Symbol", 2, '7', u'7'},
        // The face decides even where a program wrote ANSI_CHARSET.
        SymbolCase{"symbol_face_with_ansi_charset", u" symbol ", 0, 'W', u'\u03A9'},
        SymbolCase{"wingdings_E0_is_right_arrow", u"Wingdings", 2, 0xE0, u'\u2192'},
        SymbolCase{"wingdings_9F_is_bullet", u"Wingdings", 2, 0x9F, u'\u2022'},
        SymbolCase{"wingdings_FC_is_check_mark", u"WINGDINGS", 2, 0xFC, u'\u2713'},
        SymbolCase{"wingdings_6C_is_black_circle", u"Wingdings", 2, 0x6C, u'\u25CF'},
        SymbolCase{"mt_extra_4C_is_math_axis_ellipsis", u"MT Extra", 2, 0x4C, u'\u22EF'},
        SymbolCase{"mt_extra_68_is_h_bar", u"MT Extra", 2, 0x68, u'\u210F'},
        // Any other face with SYMBOL_CHARSET takes Symbol's layout...
        SymbolCase{"other_charset2_face_takes_symbol_layout", u"Euclid Math", 2, 'W', u'\u03A9'},
        // ...except the dingbat faces known to differ, which have no table.
        SymbolCase{"webdings_has_no_table", u"Webdings", 2, 'W', 0},
        SymbolCase{"wingdings_2_has_no_table", u"Wingdings 2", 2, 0xE0, 0},
        SymbolCase{"text_face_has_no_table", u"Arial", 0, 'W', 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SymbolFonts, WholeTextKeepsBytesWithoutAGlyph)
{
    // 'W' is Omega; 0x80 has no glyph in Symbol and stays as its Latin-1
    // character.
    EXPECT_EQ(SymbolTextToUnicode(SymbolEncoding::Symbol, std::string_view("aW\x80", 3)), u"\u03B1\u03A9\u0080");
}

TEST(SymbolFonts, WideTextInThePrivateUseLayoutMapsLikeBytes)
{
    // U+F057 and U+0057 are both Symbol's byte 0x57; other text is kept.
    EXPECT_EQ(SymbolTextToUnicode(SymbolEncoding::Symbol, std::u16string_view(u"\uF057W\u4E00")),
              u"\u03A9\u03A9\u4E00");
    EXPECT_EQ(SymbolTextToUnicode(SymbolEncoding::None, std::u16string_view(u"\uF057")), u"\uF057");
}

} // namespace
