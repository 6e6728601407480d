// Lead bytes of the double-byte code pages at the edges of their ranges,
// and no lead bytes at all in a single-byte code page.
#include "platform/codepage/DoubleByte.h"

#include <gtest/gtest.h>

using namespace sld;

namespace {

struct LeadCase {
    const char* name;
    int codePage;
    unsigned char byte;
    bool lead;
};

// GoogleTest finds this overload through the type's namespace and shows the case's name in
// messages instead of its raw bytes.
void PrintTo(const LeadCase& c, std::ostream* os) { *os << c.name; }

class LeadBytes : public testing::TestWithParam<LeadCase> {};

// Many cases sit in pairs on either side of a limit: for 932, 0x80 and 0x81, 0x9F and 0xA0, 0xDF
// and 0xE0, 0xFC and 0xFD. Moving one of these limits by a single byte turns a case over.
const LeadCase kLeads[] = {
    {"ShiftJisAsciiIsNoLead", 932, 0x5C, false},
    {"ShiftJisBelowFirstRange", 932, 0x80, false},
    {"ShiftJisFirstRangeStart", 932, 0x81, true},
    {"ShiftJisFirstRangeEnd", 932, 0x9F, true},
    {"ShiftJisHalfWidthKana", 932, 0xA0, false},   // 0xA1-0xDF are single-byte kana
    {"ShiftJisKanaEnd", 932, 0xDF, false},
    {"ShiftJisSecondRangeStart", 932, 0xE0, true},
    {"ShiftJisSecondRangeEnd", 932, 0xFC, true},
    {"ShiftJisAboveSecondRange", 932, 0xFD, false},
    {"GbkStart", 936, 0x81, true},
    {"GbkEnd", 936, 0xFE, true},
    {"GbkFF", 936, 0xFF, false},
    {"Hangul80", 949, 0x80, false},
    {"HangulStart", 949, 0x81, true},
    {"Big5End", 950, 0xFE, true},
    {"Big5Ascii", 950, 0x7E, false},
    {"JohabStart", 1361, 0x84, true},
    {"JohabGap", 1361, 0xD4, false},
    {"WesternHasNone", 1252, 0x81, false},
    {"AnsiHasNone", 0, 0xE0, false},
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(DoubleByte, LeadBytes, testing::ValuesIn(kLeads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LeadBytes, AsTheCodePageDefines)
{
    EXPECT_EQ(IsLeadByte(GetParam().codePage, GetParam().byte), GetParam().lead);
}

TEST(DoubleByte, KnowsItsCodePages)
{
    for (int cp : {932, 936, 949, 950, 1361})
        EXPECT_TRUE(IsDoubleByteCodePage(cp)) << cp;
    // 65001 is UTF-8, whose characters may take more than two bytes, so it does not count as
    // double-byte.
    for (int cp : {0, 874, 1250, 1252, 65001})
        EXPECT_FALSE(IsDoubleByteCodePage(cp)) << cp;
}

} // namespace
