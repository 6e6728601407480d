/*
 * Conversions between UTF-16 and 8-bit text are checked in both directions. ToAnsi and FromAnsi
 * work in UTF-8 and must lose nothing, even on ill-formed input, which fixed examples and random
 * data both try. WideToCodePage and CodePageToWide take a code page number; a table covers their
 * mappings, and separate tests cover replacement characters and refused numbers.
 */
#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <random>

using namespace sld;

TEST(CodePage, PolishTextRoundTripsThroughAnsi)
{
    const std::u16string text = u"Zażółć gęślą jaźń ŁÓDŹ";
    const std::string ansi = ToAnsi(text);
    // The expected bytes come from a narrow literal, so the compiler must use UTF-8 for such
    // literals.
    EXPECT_EQ(ansi, "Zażółć gęślą jaźń ŁÓDŹ");
    EXPECT_EQ(FromAnsi(ansi), text);
}

TEST(CodePage, SupplementaryCharacterIsOneFourByteSequence)
{
    const std::u16string text = u"a\U0001F600b";
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // \x80 escape.
    EXPECT_EQ(ToAnsi(text), "a\xF0\x9F\x98\x80" "b");
    EXPECT_EQ(FromAnsi(ToAnsi(text)), text);
}

TEST(CodePage, IllFormedTextSurvivesBothWays)
{
    // Lone surrogates on the UTF-16 side, stray bytes on the 8-bit side.
    const std::u16string lone = {u'x', char16_t(0xD800), u'y', char16_t(0xDFFF), char16_t(0xDC80)};
    EXPECT_EQ(FromAnsi(ToAnsi(lone)), lone);
    // Here are two stray bytes, a lead byte without its trail, and a surrogate pair encoded as two
    // three-byte sequences. Joining that pair into U+10000 would write back four bytes, F0 90 80
    // 80, instead of the six.
    const std::string stray = "a\x80\xFF\xC3(\xED\xA0\x80\xED\xB0\x80";
    EXPECT_EQ(ToAnsi(FromAnsi(stray)), stray);
}

TEST(CodePage, RandomDataRoundTripsBothWays)
{
    // The fixed seed gives the same data on every run, so the round number in a failure is enough
    // to repeat it. Lengths run from 0 to 11, so empty text is tried too.
    std::mt19937 rng(2026);
    for (int round = 0; round < 2000; ++round) {
        const int n = int(rng() % 12);
        std::string bytes;
        std::u16string units;
        for (int i = 0; i < n; ++i) {
            // Bias towards the interesting ranges: surrogates and lead bytes.
            const unsigned pick = rng() % 4;
            bytes += char(pick == 0 ? 0xED : pick == 1 ? 0x80 + rng() % 64 : rng() % 256);
            // U+DC80..U+DCFF stand for stray bytes; the text side avoids them.
            char16_t u = char16_t(pick == 0 ? 0xD800 + rng() % 0x800 : rng() % 0x10000);
            // Subtracting 0x80 moves the unit to U+DC00..U+DC7F. It stays a low surrogate, so lone
            // ones are still tried.
            if (u >= 0xDC80 && u <= 0xDCFF)
                u = char16_t(u - 0x80);
            units += u;
        }
        ASSERT_EQ(ToAnsi(FromAnsi(bytes)), bytes) << "round " << round;
        ASSERT_EQ(FromAnsi(ToAnsi(units)), units) << "round " << round;
    }
}

struct CodePageCase {
    const char* name;
    int codePage;
    std::u16string wide;
    std::string bytes;
};

class CodePageTable : public testing::TestWithParam<CodePageCase> {};

// Each pair must convert exactly both ways, so the table can only hold characters whose bytes lead
// back to the same character.
TEST_P(CodePageTable, ConvertsBothWays)
{
    const CodePageCase& c = GetParam();
    EXPECT_EQ(WideToCodePage(c.wide, c.codePage), c.bytes);
    EXPECT_EQ(CodePageToWide(c.bytes, c.codePage), c.wide);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CodePageTable,
    testing::Values(CodePageCase{"CentralEurope1250", 1250, u"łąśŻ", "\xB3\xB9\x9C\xAF"},
                    CodePageCase{"Cyrillic1251", 1251, u"Жя", "\xC6\xFF"},
                    CodePageCase{"Western1252", 1252, u"é€", "\xE9\x80"},
                    CodePageCase{"Greek1253", 1253, u"Ω", "\xD9"},
                    CodePageCase{"Turkish1254", 1254, u"ğ", "\xF0"},
                    CodePageCase{"Hebrew1255", 1255, u"א", "\xE0"},
                    CodePageCase{"Arabic1256", 1256, u"ب", "\xC8"},
                    CodePageCase{"Baltic1257", 1257, u"ą", "\xE0"},
                    CodePageCase{"Vietnamese1258", 1258, u"đ", "\xF0"},
                    CodePageCase{"Thai874", 874, u"ก", "\xA1"},
                    CodePageCase{"MacRoman10000", 10000, u"é", "\x8E"},
                    // Double-byte code pages with trail bytes below 0x80.
                    CodePageCase{"ShiftJis932", 932, u"ソ表", "\x83\x5C\x95\x5C"},
                    CodePageCase{"Gbk936", 936, u"丂", "\x81\x40"},
                    CodePageCase{"Hangul949", 949, u"갂", "\x81\x41"},
                    CodePageCase{"Big5_950", 950, u"功", "\xA5\x5C"},
                    CodePageCase{"AnsiIsUtf8", 0, u"ł", "\xC5\x82"},
                    CodePageCase{"ThreadAnsiIsUtf8", 3, u"ł", "\xC5\x82"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, UnmappableCharacterBecomesQuestionMark)
{
    EXPECT_EQ(WideToCodePage(u"aЖb", 1250), "a?b");
    // A lone surrogate has no counterpart in the code page either, and gives one question mark.
    EXPECT_EQ(WideToCodePage(std::u16string{u'a', char16_t(0xD800), u'b'}, 1250), "a?b");
}

TEST(CodePage, UndefinedByteBecomesReplacementCharacter)
{
    // 0x81 is not defined in code page 1250.
    EXPECT_EQ(CodePageToWide("a\x81z", 1250), u"a\uFFFDz");
}

TEST(CodePage, UnknownCodePageIsRefused)
{
    EXPECT_FALSE(IsCodePageSupported(123456));
    EXPECT_FALSE(IsCodePageSupported(-5));
    // Asking about an unknown number just answers false, while converting with it throws, even for
    // text that is plain ASCII.
    EXPECT_THROW(WideToCodePage(u"a", 123456), CodePageError);
    EXPECT_THROW(CodePageToWide("a", 123456), CodePageError);
}
