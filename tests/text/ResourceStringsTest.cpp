// The string-table fetch: the built-in entries, empty answers, and the walk's
// limits over small tables built here.

#include "text/ResourceStrings.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourceStrings, BuiltInEntriesAreExact)
{
    struct Row { const char* name; std::uint32_t id; std::u16string text; };
    const Row rows[] = {
        {"back", 1, u"&Wstecz"},
        {"next", 2, u"&Dalej"},
        {"end", 3, u"&Koniec"},
        {"auto", 4, u"Auto"},
        {"wait_keeps_polish_letters", 10, u"Prosz\u0119 czeka\u0107 ..."},
        {"progress", 11, u"Slajd: %d / %d"},
        {"bad_payload", 100, u"Niew\u0142a\u015Bciwy lub uszkodzony plik danych !"},
        {"resolution", 101, u"Program wymaga rozdzielczo\u015Bci %d x %d."},
        {"invalid_format", 65248, u"Format '%s' invalid or incompatible with argument"},
        {"missing_argument", 65249, u"No argument for format '%s'"},
        {"ok_first_of_block", 65344, u"OK"},
        {"no_to_all", 65351, u"N&ie dla Wszystkich"},
        {"yes_to_all_last_caption", 65352, u"Tak dla &Wszystkich"},
        {"warning_caption", 65370, u"Ostrze\u017Cenie"},
        {"no_last_of_block", 65375, u"&Nie"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(LoadWideResString(r.id), r.text);
    }
    EXPECT_EQ(LoadWideResString(11).size(), 14u);
}

TEST(ResourceStrings, MissingIdsAreEmpty)
{
    // Empty positions of block 1 (0, 5..9, 12..15) and block 7 (99), an
    // absent block (200), positions just past the runtime's captions.
    for (std::uint32_t id : {0u, 5u, 9u, 12u, 15u, 99u, 200u, 65353u, 65369u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(LoadWideResString(id), u"");
    }
}

TEST(ResourceStrings, EightBitLoaderGivesUtf8)
{
    EXPECT_EQ(LoadResString(65371), "B\xC5\x82\xC4\x85" "d");  // "Błąd"
    EXPECT_EQ(LoadResString(65348), "&Powt\xC3\xB3rz");
    EXPECT_EQ(LoadResString(7), "");
}

TEST(ResourceStrings, EntryIsCutAt1023UnitsAndAtNul)
{
    const std::u16string longText(2000, u'x');
    const std::vector<std::uint8_t> blob = sld::BuildStringTableBlob({
        {17, sld::LANG_POLISH, longText},              // block 2, position 1
        {18, sld::LANG_POLISH, std::u16string(u"ab\0cd", 5)},
        {33, sld::LANG_POLISH, std::u16string(1023, u'y')},
    });
    const sld::TStringTable table(blob);
    EXPECT_EQ(LoadWideResString(table, 17), std::u16string(1023, u'x'));
    EXPECT_EQ(LoadWideResString(table, 33), std::u16string(1023, u'y'));
    // The copy stops at the NUL; the result keeps the entry's length from
    // the zero-filled buffer.
    EXPECT_EQ(LoadWideResString(table, 18), std::u16string(u"ab\0\0\0", 5));
    EXPECT_EQ(LoadWideResString(table, 17 + 16 * 5), u"");
}

TEST(ResourceStrings, NeutralBlockPreferredOverPolish)
{
    // Block 2 stored under both languages: the neutral one is found, as the
    // lookup asks for it, and it alone answers.
    const std::vector<std::uint8_t> blob = sld::BuildStringTableBlob({
        {17, sld::LANG_POLISH, u"polski"},
        {18, sld::LANG_NEUTRAL, u"neutral"},
        {33, sld::LANG_POLISH, u"only Polish"},   // block 3
    });
    const sld::TStringTable table(blob);
    EXPECT_EQ(LoadWideResString(table, 18), u"neutral");
    EXPECT_EQ(LoadWideResString(table, 17), u"");
    EXPECT_EQ(LoadWideResString(table, 33), u"only Polish");
}

TEST(ResourceStrings, DamagedBlobs)
{
    // A directory that promises more blocks than there are bytes.
    const std::vector<std::uint8_t> shortDirectory = {2, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_THROW(sld::TStringTable{shortDirectory}, std::exception);

    // A block whose first count runs past its end: the walk yields nothing.
    std::vector<std::uint8_t> blob = {
        1, 0, 0, 0,                 // one block
        1, 0, 0x15, 0x04,           // block 1, Polish
        16, 0, 0, 0,                // at offset 16
        4, 0, 0, 0,                 // 4 bytes long
        9, 0, u'a', 0,              // count 9, only one unit stored
    };
    const sld::TStringTable table(blob);
    EXPECT_EQ(LoadWideResString(table, 0), u"");
    EXPECT_EQ(LoadWideResString(table, 1), u"");  // stepping over entry 0 fails too

    EXPECT_THROW(sld::BuildStringTableBlob({{1, 0, u"a"}, {1, 0, u"b"}}), std::invalid_argument);
    EXPECT_THROW(sld::BuildStringTableBlob({{70000, 0, u"a"}}), std::invalid_argument);
}

} // namespace
