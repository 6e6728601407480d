// The record layer: the tagged-part body, read and written.
#include "demo/DemoFrameDef.h"
#include "demo/DemoText.h"
#include "platform/io/ByteReader.h"

#include "RecordFixture.h"

#include <gtest/gtest.h>

using namespace sld;
using namespace recfix;

namespace {

TEST(RecordWorkedExample, PlainTextIs38Bytes)
{
    TDemoPlainText text;
    text.FText = u"abc";
    const Bytes want = bytes({0x03, 0x00,                                 // class id 3
                              0x26, 0x00, 0x00, 0x00,                     // size 38
                              0x02, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00,   // kind 2, flags 1
                              0xFF, 0x0A, 0x00, 0x10, 0x27,               // tag 10000, L 10
                              0x54, 0x00, 0x45, 0x00, 0x58, 0x00, 0x54, 0x00,  // TEXT
                              0xFF, 0x08, 0x00, 0x01, 0x00,               // tag 1, L 8
                              0x61, 0x00, 0x62, 0x00, 0x63, 0x00,         // abc
                              0x00});                                     // end marker
    EXPECT_EQ(text.SaveToBytes(), want);

    auto back = readAs<TDemoPlainText>(3, Bytes(want.begin() + 6, want.end()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FText, u"abc");
    EXPECT_EQ(back->FFrameName, "TEXT");
    EXPECT_EQ(back->FFlags, dfAlignLeft);
    EXPECT_TRUE(back->FKeptParts.empty());
}

TEST(RecordWorkedExample, FrameDefinitionIs58Bytes)
{
    TDemoFrameDef def;
    def.FName = "Tytuł";  // five characters, one of them beyond ASCII
    def.FCodePage = 1250;
    const Bytes geometry = u32(0) + u32(0) + u32(100000) + u32(100000) + u32(0) + u32(1250) + u32(0);
    const Bytes want = bytes({0x06, 0x00, 0x3A, 0x00, 0x00, 0x00,   // class id 6, size 58
                              0x01, 0x1C, 0x00}) + geometry +        // kind 1, 28 bytes
                       bytes({0xFF, 0x0C, 0x00, 0x10, 0x27}) + utf16(u"Tytuł") +  // name
                       bytes({0xFF, 0x02, 0x00, 0x64, 0x00,          // empty font name, tag 100
                              0x00});
    ASSERT_EQ(want.size(), 58u);
    EXPECT_EQ(def.SaveToBytes(), want);

    auto back = readAs<TDemoFrameDef>(6, Bytes(want.begin() + 6, want.end()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FName, "Tytuł");
    EXPECT_EQ(back->FRect, (TFrameRect{0, 0, 100000, 100000}));
    EXPECT_EQ(back->FCodePage, 1250);
    EXPECT_EQ(back->FFontName, "");
    EXPECT_EQ(back->SaveToBytes(), want);
}

TEST(RecordDefaults, InitGivesEachClassItsDefaults)
{
    TDemoRTFText rtf;
    EXPECT_EQ(rtf.FClassId, ClassIdRTFText);
    EXPECT_EQ(rtf.FFlags, dfAlignLeft);
    EXPECT_EQ(rtf.FFrameName, "GRAPHIC");
    TDemoFrameDef def;
    EXPECT_EQ(def.FClassId, ClassIdFrameDef);
    EXPECT_EQ(def.FRect, (TFrameRect{0, 0, 100000, 100000}));
    EXPECT_EQ(def.FCodePage, 3);
    EXPECT_EQ(def.FFontSize, 0);
    EXPECT_EQ(def.FUnits, 0u);
}

TEST(RecordReading, BodyOfOnlyTheEndMarkerKeepsDefaults)
{
    auto text = readAs<TDemoPlainText>(3, bytes({0}));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->FFrameName, "TEXT");
    EXPECT_EQ(text->FFlags, dfAlignLeft);
    auto rtf = readAs<TDemoRTFText>(5, bytes({0}));
    EXPECT_EQ(rtf->FFrameName, "GRAPHIC");
    EXPECT_EQ(rtf->FFlags, dfAlignLeft);
    // An empty body, not even an end marker.
    auto def = readAs<TDemoFrameDef>(6, Bytes());
    EXPECT_EQ(def->FRect, (TFrameRect{0, 0, 100000, 100000}));
}

TEST(RecordReading, LongKnownPartHasItsSurplusSkipped)
{
    // Kind 2 with six bytes: flags 0x20 | 0x40, then two surplus bytes.
    auto text = readAs<TDemoPlainText>(3, knownPart(2, bytes({0x60, 0, 0, 0, 0xEE, 0xEE})) +
                                              stringPart(1, u"x") + bytes({0}));
    EXPECT_EQ(text->FFlags, 0x60u);
    EXPECT_EQ(text->FText, u"x");
}

TEST(RecordReading, ShortKnownPartChangesOnlyLeadingBytes)
{
    // One byte of flags replaces the low byte of the default 1.
    auto text = readAs<TDemoPlainText>(3, knownPart(2, bytes({0x08})) + bytes({0}));
    EXPECT_EQ(text->FFlags, 0x08u);
    // 16 bytes of geometry: the rectangle only; font size, code page, units stay.
    auto def = readAs<TDemoFrameDef>(6, knownPart(1, u32(1) + u32(2) + u32(3) + u32(4)) + bytes({0}));
    EXPECT_EQ(def->FRect, (TFrameRect{1, 2, 3, 4}));
    EXPECT_EQ(def->FFontSize, 0);
    EXPECT_EQ(def->FCodePage, 3);
    EXPECT_EQ(def->FUnits, 0u);
    // 32 bytes: the last four are ignored.
    auto longDef = readAs<TDemoFrameDef>(
        6, knownPart(1, u32(1) + u32(2) + u32(3) + u32(4) + u32(12) + u32(1250) + u32(5) + u32(0xDEAD)) +
               stringPart(10000, u"A") + bytes({0}));
    EXPECT_EQ(longDef->FFontSize, 12);
    EXPECT_EQ(longDef->FCodePage, 1250);
    EXPECT_EQ(longDef->FUnits, 5u);
    EXPECT_EQ(longDef->FName, "A");
}

struct StringCase {
    const char* name;
    Bytes body;
    std::u16string text;      // FText after reading
    std::string frame;        // FFrameName after reading
    friend void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }
};

class StringParts : public testing::TestWithParam<StringCase> {};

TEST_P(StringParts, ReadAsTheLengthSays)
{
    auto text = readAs<TDemoPlainText>(3, GetParam().body);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->FText, GetParam().text);
    EXPECT_EQ(text->FFrameName, GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, StringParts,
    testing::Values(
        StringCase{"LengthTwoIsEmpty", bytes({255, 2, 0, 1, 0, 0}), u"", "TEXT"},
        StringCase{"LengthZeroIsEmptyAfterTheTag", bytes({255, 0, 0, 1, 0}) + stringPart(10000, u"F") + bytes({0}),
                   u"", "F"},
        StringCase{"LengthOneIsEmptyAfterTheTag", bytes({255, 1, 0, 1, 0}) + stringPart(10000, u"F") + bytes({0}),
                   u"", "F"},
        // L = 5: one code unit; the part's last byte (here 255) is read as
        // the next kind byte and starts the frame-name part.
        StringCase{"OddLengthReadsNextKindFromLastByte",
                   bytes({255, 5, 0, 1, 0, 'a', 0}) + bytes({255}) + u16(4) + u16(10000) + utf16(u"Z") + bytes({0}),
                   u"a", "Z"},
        StringCase{"NoEndMarkerEndsWithTheStream", stringPart(1, u"end"), u"end", "TEXT"},
        StringCase{"CutShortTextIsZeroFilled", bytes({255, 8, 0, 1, 0, 'a', 0}), std::u16string(u"a\0\0", 3),
                   "TEXT"},
        StringCase{"PolishFrameNameIsUtf8", stringPart(10000, u"Żółw") + bytes({0}), u"", "Żółw"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordKeptParts, UnknownStringTagIsWrittenBackAfterOwnParts)
{
    const Bytes foreign = stringPart(777, u"obce");
    auto text = readAs<TDemoPlainText>(3, foreign + stringPart(1, u"t") + bytes({0}));
    EXPECT_EQ(text->FKeptParts, foreign);
    TDemoPlainText fresh;
    fresh.FText = u"t";
    const Bytes own = fresh.SaveToBytes();
    // Own parts first, the kept part behind them, then the end marker.
    const Bytes want = u16(3) + u32(std::uint32_t(own.size() + foreign.size())) +
                       Bytes(own.begin() + 6, own.end() - 1) + foreign + bytes({0});
    EXPECT_EQ(text->SaveToBytes(), want);
}

TEST(RecordKeptParts, BigPartInTextIsKeptButSkippedInFrameDefinitionStrings)
{
    const Bytes blob = bigPart(170, bytes({1, 2, 3}));
    auto text = readAs<TDemoPlainText>(3, blob + bytes({0}));
    EXPECT_EQ(text->FKeptParts, blob);
    // A frame definition drops unknown string tags and unknown known kinds,
    // but keeps big parts.
    auto def = readAs<TDemoFrameDef>(6, stringPart(5, u"x") + knownPart(9, bytes({1})) + blob + bytes({0}));
    EXPECT_EQ(def->FKeptParts, blob);
}

TEST(RecordKeptParts, SkippedKnownPartIsGoneAfterSaving)
{
    auto text = readAs<TDemoPlainText>(3, knownPart(50, bytes({9, 9})) + stringPart(1, u"q") + bytes({0}));
    EXPECT_TRUE(text->FKeptParts.empty());
    TDemoPlainText fresh;
    fresh.FText = u"q";
    EXPECT_EQ(text->SaveToBytes(), fresh.SaveToBytes());
}

TEST(RecordKeptParts, KeptStringOfLengthZeroKeepsTheFiveBytesRead)
{
    auto text = readAs<TDemoPlainText>(3, bytes({255, 0, 0, 0x15, 0x03}) + bytes({0}));
    EXPECT_EQ(text->FKeptParts, bytes({255, 0, 0, 0x15, 0x03}));
}

// A record class that answers every known and big part as told, to reach
// the reader's paths no item class takes.
class TAnswering : public TExtendedRecord {
public:
    int known = prKeep;
    int big = prKeep;

protected:
    TPartResult ReadKnownPart(TMemoryStream&, TPartHeader) override { return TPartResult(known); }
    TPartResult ReadBigPart(TMemoryStream&, TPartHeader&) override { return TPartResult(big); }
    void WriteParts(TMemoryStream&) override {}
};

std::unique_ptr<TAnswering> readAnswering(const Bytes& body, int known, int big)
{
    auto r = std::make_unique<TAnswering>();
    r->known = known;
    r->big = big;
    TMemoryStream s(body);
    r->LoadFromStream(s, {9, std::int32_t(6 + body.size())});
    return r;
}

// A kept part whose data the end of the record cuts short: the bytes that
// are there are kept, the missing ones stand behind them as zeros, and the
// record is written back with the part whole.
struct CutCase {
    const char* name;
    Bytes body;               // the record's body, ending inside the part
    Bytes kept;               // FKeptParts after reading: the bytes that were there
    std::size_t zeros;        // FKeptZeros: the bytes that were not
    friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
};

class KeptPartCutShort : public testing::TestWithParam<CutCase> {};

TEST_P(KeptPartCutShort, IsKeptWithZerosForTheMissingBytes)
{
    const CutCase& c = GetParam();
    auto r = readAnswering(c.body, prKeep, prKeep);
    EXPECT_EQ(r->FKeptParts, c.kept);
    EXPECT_EQ(r->FKeptZeros, c.zeros);
    EXPECT_EQ(r->KeptSize(), c.kept.size() + c.zeros);
    // Written back: the bytes read, the zeros, the end marker.
    const Bytes part = c.kept + Bytes(c.zeros, 0);
    EXPECT_EQ(r->SaveToBytes(), u16(9) + u32(std::uint32_t(6 + part.size() + 1)) + part + bytes({0}));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, KeptPartCutShort,
    testing::Values(
        CutCase{"KnownPart",
                bytes({7}) + u16(4) +            // kind 7, length 4
                    bytes({0xAA, 0xBB}),         // 2 of the 4 data bytes
                bytes({7, 4, 0, 0xAA, 0xBB}), 2},
        CutCase{"BigPart",
                bytes({170}) + u32(6) +          // kind 170, length 6
                    bytes({1, 2, 3}),            // 3 of the 6 data bytes
                bytes({170, 6, 0, 0, 0, 1, 2, 3}), 3},
        CutCase{"BigPartWithNoDataThere",
                bytes({170}) + u32(1000),        // kind 170, length 1000, then the record ends
                bytes({170, 0xE8, 3, 0, 0}), 1000},
        CutCase{"BigPartAfterAWholeKeptPart",
                knownPart(8, bytes({5})) +       // kind 8, length 1, kept whole
                    bytes({160}) + u32(2) +      // kind 160, length 2
                    bytes({6}),                  // 1 of the 2 data bytes
                bytes({8, 1, 0, 5, 160, 2, 0, 0, 0, 6}), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordKeptParts, HugeBigPartCutShortCostsOnlyTheBytesThere)
{
    // Kind 170 declaring the longest big part, 0x7FFFFFFF bytes, one of
    // them there: read at once, nothing of the declared length held.
    const Bytes body = bytes({170}) + u32(0x7FFFFFFF) + bytes({1});
    auto r = readAnswering(body, prKeep, prKeep);
    EXPECT_EQ(r->FKeptParts, bytes({170, 0xFF, 0xFF, 0xFF, 0x7F, 1}));
    EXPECT_EQ(r->FKeptZeros, 0x7FFFFFFFu - 1);
    // Whole, the record would be larger than a record can be: refused
    // before a byte is written.
    TMemoryStream out;
    EXPECT_THROW(r->SaveToStream(out), ERecordError);
    EXPECT_EQ(out.Size(), 0u);
    // Skipped, the part only moves the position past the end, which ends the body.
    EXPECT_EQ(readAnswering(body, prKeep, prSkip)->KeptSize(), 0u);
}

struct BigLengthCase {
    const char* name;
    int big;                  // what the class answers
    friend void PrintTo(const BigLengthCase& c, std::ostream* os) { *os << c.name; }
};

class BigPartOf2To31 : public testing::TestWithParam<BigLengthCase> {};

TEST_P(BigPartOf2To31, IsAReadErrorWhateverTheAnswer)
{
    // Kind 170 with length 0x80000000, past what a big part can hold, and
    // one data byte: refused as read, before the class is asked.
    EXPECT_THROW(readAnswering(bytes({170}) + u32(0x80000000u) + bytes({1}), prKeep, GetParam().big), ReadError);
}

INSTANTIATE_TEST_SUITE_P(Answers, BigPartOf2To31,
                         testing::Values(BigLengthCase{"Kept", prKeep}, BigLengthCase{"Skipped", prSkip}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordReading, ResultOutsideTheThreeAnswersIsRefused)
{
    try {
        readAnswering(knownPart(7, bytes({1})), 3, prKeep);
        FAIL() << "no error";
    } catch (const ERecordError& e) {
        EXPECT_STREQ(e.what(), "Błędny rezultat funkcji ReadKnownPart");
    }
    try {
        readAnswering(bigPart(160, bytes({1})), prKeep, -1);
        FAIL() << "no error";
    } catch (const ERecordError& e) {
        EXPECT_STREQ(e.what(), "Błędny rezultat funkcji ReadBigPart");
    }
}

TEST(RecordWriting, LengthLimitsOfStringAndKnownParts)
{
    TDemoPlainText text;
    text.FText = std::u16string(MaxStringUnits, u'x');
    const Bytes saved = text.SaveToBytes();
    // The text part is last: 255, L = 65534, tag 1.
    const std::size_t at = saved.size() - 1 - 2 * MaxStringUnits - 5;
    EXPECT_EQ(Bytes(saved.begin() + long(at), saved.begin() + long(at) + 5), bytes({255, 0xFE, 0xFF, 1, 0}));
    EXPECT_EQ(saved.size(), 6 + 7 + 13 + 5 + 2 * MaxStringUnits + 1);  // header, flags, "TEXT", text, end
    text.FText += u'y';
    EXPECT_THROW(text.SaveToBytes(), ERecordError);
}

TEST(RecordWriting, SizeIsSevenPlusBody)
{
    TDemoFrameDef def;
    def.FName = "abc";
    def.FFontName = "Arial";
    const Bytes saved = def.SaveToBytes();
    ByteReader r(saved);
    r.u16();
    EXPECT_EQ(r.u32(), saved.size());
}

TEST(SimpleRecord, KeepsTheWholeRecordByteForByte)
{
    const Bytes body = bytes({1, 2, 3, 4});
    TMemoryStream s(body);
    auto rec = TSimpleRecord::CreateFromStream<TSimpleRecord>(s, {42, 10});
    EXPECT_EQ(rec->GetClassId(), 42);
    EXPECT_EQ(rec->FData, u16(42) + u32(10) + body);
    TMemoryStream out;
    rec->SaveToStream(out);
    EXPECT_EQ(out.Bytes(), rec->FData);
    // A size beyond the stream is a read error, not an allocation.
    TMemoryStream shortStream(body);
    EXPECT_THROW(TSimpleRecord::CreateFromStream<TSimpleRecord>(shortStream, {42, 0x7FFFFFFF}), ReadError);
}

} // namespace
