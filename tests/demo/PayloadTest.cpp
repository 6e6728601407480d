// The payload container: the header, the part table, and cutting records
// out of a decompressed part.
#include "demo/DemoText.h"
#include "demo/DemoAVI.h"
#include "demo/DemoFrameDef.h"
#include "demo/DemoGraphic.h"
#include "platform/picture/BitmapPicture.h"
#include <QImage>
#include "demo/Payload.h"
#include "demo/PayloadWriter.h"

#include "RecordFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

using namespace sld;
using namespace recfix;

namespace {

Bytes textRecord(const std::u16string& text)
{
    TDemoPlainText t;
    t.FText = text;
    return t.SaveToBytes();
}

const Bytes kTerminator = bytes({0, 0});

// Parts given decompressed; stored in index order at level 9.
Bytes payloadOf(const std::vector<Bytes>& parts)
{
    TPayloadWriter w;
    for (const Bytes& p : parts)
        w.AddPart(p);
    return w.Build();
}

// A common part and one slide of one text each.
Bytes goodPayload()
{
    return payloadOf({textRecord(u"wspólne") + kTerminator, textRecord(u"slajd 1") + kTerminator});
}

std::u16string textOf(const TDemoFrame& frame, int i)
{
    auto* t = dynamic_cast<TDemoPlainText*>(frame.GetItem(i));
    return t ? t->FText : u"<not a text>";
}

TEST(Payload, ReadsCommonPartAndSlide)
{
    TDemoPayload p;
    p.LoadBareBytes(goodPayload());
    EXPECT_EQ(p.PartCount(), 2);
    EXPECT_EQ(p.SlideCount(), 1);
    EXPECT_EQ(p.FPartOffsets[0], 10);
    auto common = p.LoadPart(0);
    ASSERT_EQ(common->Count(), 1);
    EXPECT_EQ(textOf(*common, 0), u"wspólne");
    EXPECT_EQ(textOf(*p.LoadPart(1), 0), u"slajd 1");
}

struct HeaderCase {
    const char* name;
    Bytes header;  // the first 10 bytes
    bool accepted;
    friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

class PayloadHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(PayloadHeader, ByteSixDecidesAndCaseMatters)
{
    Bytes payload = goodPayload();
    std::copy(GetParam().header.begin(), GetParam().header.end(), payload.begin());
    TDemoPayload p;
    if (GetParam().accepted) {
        EXPECT_NO_THROW(p.LoadBareBytes(payload));
    } else {
        try {
            p.LoadBareBytes(payload);
            FAIL() << "accepted";
        } catch (const TDemoDataError& e) {
            EXPECT_STREQ(e.what(), "Niewłaściwy lub uszkodzony plik danych !");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Magic, PayloadHeader,
    testing::Values(HeaderCase{"ZerosAfterMagic", bytes({'S', 'L', 'D', '2', '.', '0', 0, 0, 0, 0}), true},
                    HeaderCase{"BytesSevenToNineIgnored", bytes({'S', 'L', 'D', '2', '.', '0', 0, 1, 2, 3}), true},
                    HeaderCase{"ByteSixNotZero", bytes({'S', 'L', 'D', '2', '.', '0', '1', 0, 0, 0}), false},
                    HeaderCase{"LowerCase", bytes({'s', 'l', 'd', '2', '.', '0', 0, 0, 0, 0}), false},
                    HeaderCase{"OtherVersion", bytes({'S', 'L', 'D', '1', '.', '0', 0, 0, 0, 0}), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Payload, PartOfOnlyTheTerminatorIsAnEmptyFrame)
{
    TDemoPayload p;
    p.LoadBareBytes(payloadOf({kTerminator, kTerminator}));
    EXPECT_EQ(p.LoadPart(1)->Count(), 0);
}

TEST(Payload, UnknownClassIdBetweenKnownRecordsIsSkipped)
{
    const Bytes unknown = record(7, stringPart(1, u"zzz"));
    TDemoPayload p;
    p.LoadBareBytes(payloadOf({kTerminator, textRecord(u"a") + unknown + textRecord(u"b") + kTerminator}));
    auto frame = p.LoadPart(1);
    ASSERT_EQ(frame->Count(), 2);
    EXPECT_EQ(textOf(*frame, 0), u"a");
    EXPECT_EQ(textOf(*frame, 1), u"b");
}

TEST(Payload, TextWhoseKeptBigPartIsCutShortStillShows)
{
    // A text record whose last part, a big part the text class keeps,
    // declares more than its record holds: the slide is not refused.
    const Bytes body = stringPart(1, u"tekst") +      // tag 1, five code units
                       bytes({170}) + u32(100000) +   // kind 170, length 100000
                       bytes({1, 2});                 // 2 of its data bytes, and the record ends
    const Bytes cut = u16(3) + u32(std::uint32_t(6 + body.size())) + body;  // class id 3, size
    TDemoPayload p;
    p.LoadBareBytes(payloadOf({kTerminator, cut + textRecord(u"dalej") + kTerminator}));
    auto frame = p.LoadPart(1);
    ASSERT_EQ(frame->Count(), 2);
    EXPECT_EQ(textOf(*frame, 0), u"tekst");
    EXPECT_EQ(frame->GetItem(0)->FKeptParts, bytes({170, 0xA0, 0x86, 1, 0, 1, 2}));
    EXPECT_EQ(frame->GetItem(0)->FKeptZeros, 100000u - 2);
    EXPECT_EQ(textOf(*frame, 1), u"dalej");
}

TEST(Payload, RecordWithEmptyBodyHasItsDefaults)
{
    TDemoPayload p;
    p.LoadBareBytes(payloadOf({kTerminator, u16(3) + u32(6) + kTerminator}));
    auto frame = p.LoadPart(1);
    ASSERT_EQ(frame->Count(), 1);
    EXPECT_EQ(dynamic_cast<TDemoPlainText*>(frame->GetItem(0))->FFrameName, "TEXT");
}

TEST(Payload, PartsOutOfOrderWithGapsAreFoundByOffset)
{
    // Layout: header, gap, part 2, gap, part 0, part 1, table.
    const Bytes p0 = CompressPart(textRecord(u"zero") + kTerminator);
    const Bytes p1 = CompressPart(textRecord(u"one") + kTerminator);
    const Bytes p2 = CompressPart(textRecord(u"two") + kTerminator);
    Bytes payload = bytes({'S', 'L', 'D', '2', '.', '0', 0, 0, 0, 0}) + bytes({9, 9, 9});
    const std::uint32_t off2 = std::uint32_t(payload.size());
    payload = payload + p2 + bytes({7, 7});
    const std::uint32_t off0 = std::uint32_t(payload.size());
    payload = payload + p0;
    const std::uint32_t off1 = std::uint32_t(payload.size());
    payload = payload + p1 + u32(off0) + u32(off1) + u32(off2) + u32(3);
    TDemoPayload p;
    p.LoadBareBytes(payload);
    EXPECT_EQ(textOf(*p.LoadPart(2), 0), u"two");
    EXPECT_EQ(textOf(*p.LoadPart(0), 0), u"zero");
    EXPECT_EQ(textOf(*p.LoadPart(1), 0), u"one");
}

TEST(Payload, SamePartTwiceGivesIndependentEqualFrames)
{
    TDemoPayload p;
    p.LoadBareBytes(goodPayload());
    auto a = p.LoadPart(1);
    auto b = p.LoadPart(1);
    ASSERT_NE(a->GetItem(0), b->GetItem(0));
    EXPECT_EQ(a->GetItem(0)->SaveToBytes(), b->GetItem(0)->SaveToBytes());
    dynamic_cast<TDemoPlainText*>(a->GetItem(0))->FText = u"changed";
    EXPECT_EQ(textOf(*b, 0), u"slajd 1");
}

Bytes bitmapRecordOf(QRgb colour)
{
    TDemoBitmap bmp;
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(colour);
    bmp.FGraphic->LoadFromBytes(EncodeBmp(img));
    return bmp.SaveToBytes();
}

QRgb firstPixelOf(const TDemoFrame& frame)
{
    auto* b = dynamic_cast<TDemoBitmap*>(frame.GetItem(0));
    return b ? static_cast<const TBitmapPicture&>(*b->FGraphic).Image().pixel(0, 0) : 0;
}

// Pictures read their bytes in place from the inflated part; parts loaded
// while they live must not go into the same bytes.
TEST(Payload, PicturesKeepTheirBytesWhileLaterPartsLoad)
{
    const Bytes red = bitmapRecordOf(qRgb(200, 0, 0)), blue = bitmapRecordOf(qRgb(0, 0, 200));
    TDemoPayload p;
    p.LoadBareBytes(payloadOf({red + kTerminator, blue + kTerminator, red + kTerminator}));
    auto common = p.LoadPart(0);
    std::unique_ptr<TDemoBitmap> kept(static_cast<TDemoBitmap*>(common->Extract(0).release()));
    common.reset();
    for (int round = 0; round < 3; ++round) {
        auto slide = p.LoadPart(1);
        EXPECT_EQ(firstPixelOf(*slide), qRgb(0, 0, 200));
        auto again = p.LoadPart(2);
        EXPECT_EQ(firstPixelOf(*again), qRgb(200, 0, 0));
        EXPECT_EQ(slide->GetItem(0)->SaveToBytes(), blue) << "round " << round;
    }
    // The picture taken out of the freed common frame still has its bytes.
    EXPECT_EQ(kept->SaveToBytes(), red);
    EXPECT_EQ(static_cast<const TBitmapPicture&>(*kept->FGraphic).Image().pixel(3, 2), qRgb(200, 0, 0));
}

// A part is read up to its terminator, as from a stream: damage behind it
// is never reached, damage before it is what the part ends on.
struct TailCase {
    const char* name;
    std::function<void(Bytes&)> damage;  // applied to the slide's zlib stream
    bool loads;
    friend void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedTail : public testing::TestWithParam<TailCase> {};

TEST_P(DamagedTail, MattersOnlyBeforeTheTerminator)
{
    const Bytes part = textRecord(u"slajd z uszkodzonym końcem") + kTerminator;
    Bytes z = CompressPart(part);
    GetParam().damage(z);
    Bytes payload = bytes({'S', 'L', 'D', '2', '.', '0', 0, 0, 0, 0});  // header
    const Bytes common = CompressPart(kTerminator);
    payload = payload + common + z + u32(10) + u32(std::uint32_t(10 + common.size())) + u32(2);
    TDemoPayload p;
    p.LoadBareBytes(payload);
    if (GetParam().loads) {
        auto frame = p.LoadPart(1);
        ASSERT_EQ(frame->Count(), 1);
        EXPECT_EQ(textOf(*frame, 0), u"slajd z uszkodzonym końcem");
    } else {
        try {
            p.LoadPart(1);
            FAIL() << "the damaged part loaded";
        } catch (const TDemoDataError& e) {
            EXPECT_STREQ(e.what(), DamagedDataMessage);
            EXPECT_NE(e.Where().find("compressed data"), std::string::npos) << e.Where();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, DamagedTail,
    testing::Values(TailCase{"CheckSumBroken", [](Bytes& z) { z.back() ^= 0x5A; }, true},
                    TailCase{"CheckSumCutOff", [](Bytes& z) { z.resize(z.size() - 4); }, true},
                    TailCase{"CutBeforeTheTerminator", [](Bytes& z) { z.resize(z.size() / 2); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// What a watching tool sees of a reading, step by step.
class TRecordingObserver : public TPartObserver {
public:
    explicit TRecordingObserver(bool goOn) : m_goOn(goOn) {}
    std::vector<std::string> steps;

private:
    void Built(const TRecordPlace& p, const TRecordHeader&, TExtendedRecord&) override { add("built", p); }
    void Skipped(const TRecordPlace& p, const TRecordHeader&) override { add("skipped", p); }
    bool Undecodable(const TRecordPlace& p, const TDemoDataError&) override
    {
        add("undecodable", p);
        return m_goOn;
    }
    void Refused(const TRecordPlace* p, const TDemoDataError& e) override
    {
        add("refused " + e.Detail().substr(0, 11), p ? *p : TRecordPlace{-1, -1, 0});
    }
    void DamageUnread(const TDemoDataError&) override { steps.push_back("damage unread"); }
    void add(const std::string& what, const TRecordPlace& p)
    {
        steps.push_back(what + " " + std::to_string(p.Record) + " at " + std::to_string(p.Offset) + " id " +
                        std::to_string(p.ClassId));
    }
    bool m_goOn;
};

// The observer sees every record where it is, may let the reader past a
// record that cannot be decoded, and otherwise changes nothing: without its
// leave the part is refused with the error LoadPart throws.
TEST(Payload, ObservedReadingSeesEveryRecordAndRefusesAsLoadPart)
{
    const Bytes text = textRecord(u"ab");                                   // 36 bytes
    const Bytes unknown = u16(7) + u32(7) + bytes({0});                     // class id 7, empty body
    const Bytes badBitmap = record(1, bigPart(160, bytes({'B', 'M', 1})));  // no bitmap
    Bytes z = CompressPart(text + unknown + badBitmap + text + kTerminator);
    z.back() ^= 1;  // a broken check sum, behind the terminator
    const std::string at2 = std::to_string(text.size() + unknown.size());
    const std::string at3 = std::to_string(text.size() + unknown.size() + badBitmap.size());
    TDemoPayload p;
    p.LoadBareBytes(bytes({'S', 'L', 'D', '2', '.', '0', 0, 0, 0, 0}) + CompressPart(kTerminator) + z + u32(10) +
                    u32(std::uint32_t(10 + CompressPart(kTerminator).size())) + u32(2));

    TRecordingObserver goOn(true);
    const auto frame = p.LoadPart(1, goOn);
    EXPECT_EQ(frame->Count(), 2);
    EXPECT_EQ(goOn.steps, (std::vector<std::string>{"built 0 at 0 id 3", "skipped 1 at 36 id 7",
                                                   "undecodable 2 at " + at2 + " id 1",
                                                   "built 3 at " + at3 + " id 3", "damage unread"}));

    TRecordingObserver stop(false);
    std::string observed, plain;
    try {
        p.LoadPart(1, stop);
    } catch (const TDemoDataError& e) {
        observed = e.Where();
    }
    try {
        p.LoadPart(1);
    } catch (const TDemoDataError& e) {
        plain = e.Where();
    }
    EXPECT_EQ(observed, plain);
    EXPECT_EQ(plain.rfind("part 1, decompressed offset " + at2 + ": TDemoBitmap: ", 0), 0u) << plain;
    EXPECT_EQ(stop.steps, (std::vector<std::string>{"built 0 at 0 id 3", "skipped 1 at 36 id 7",
                                                    "undecodable 2 at " + at2 + " id 1",
                                                    "refused TDemoBitmap 2 at " + at2 + " id 1"}));
}

TEST(Payload, ExecutableCarriesPayloadThroughWordAt252)
{
    Bytes exe(600, 0x90);
    std::fill(exe.begin() + 252, exe.begin() + 256, 0);
    const Bytes payload = goodPayload();
    const Bytes bundled = AttachPayload(exe, payload);
    EXPECT_EQ(bundled.size(), exe.size() + payload.size());
    EXPECT_EQ(Bytes(bundled.begin() + 252, bundled.begin() + 256), u32(600));
    TDemoPayload p;
    p.LoadExecutableBytes(bundled);
    EXPECT_EQ(p.FPayloadOffset, 600);
    EXPECT_EQ(p.FPayload, payload);
    // Attaching again replaces the payload instead of stacking a second one.
    const Bytes other = payloadOf({kTerminator, kTerminator, kTerminator});
    const Bytes again = AttachPayload(bundled, other);
    EXPECT_EQ(again.size(), exe.size() + other.size());
    // An executable whose word is in use is refused.
    Bytes used = exe;
    used[253] = 1;
    EXPECT_THROW(AttachPayload(used, payload), std::invalid_argument);
}

TEST(Payload, LoadPayloadReadsTheFileAndReportsFailureAsFalse)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("player").toStdString();
    Bytes exe(300, 0);
    const Bytes file = AttachPayload(exe, goodPayload());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), long(file.size()));
    TDemoPayload p;
    ASSERT_TRUE(p.LoadPayload(path));
    EXPECT_EQ(textOf(*p.LoadPart(1), 0), u"slajd 1");
    EXPECT_FALSE(p.LoadPayload(dir.filePath("missing").toStdString()));
    ASSERT_TRUE(p.LastError());
    EXPECT_STREQ(p.LastError()->what(), DamagedDataMessage);
}

// Where a file holds its presentation, and what loading any file makes of
// one that holds none.
struct PlaceCase {
    const char* name;
    std::function<Bytes()> file;
    TPayloadPlace place;
    friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

// An executable of 600 bytes of 0x90 with `word` at 252, then `tail`.
Bytes exeWith(std::uint32_t word, const Bytes& tail)
{
    Bytes exe(600, 0x90);
    const Bytes w = u32(word);
    std::copy(w.begin(), w.end(), exe.begin() + 252);
    exe.insert(exe.end(), tail.begin(), tail.end());
    return exe;
}

class PayloadPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(PayloadPlace, FoundWhereTheHeaderIs)
{
    const PlaceCase& c = GetParam();
    const Bytes file = c.file();
    EXPECT_EQ(TDemoPayload::LocatePayload(file), c.place);
    QTemporaryDir dir;
    const std::string path = dir.filePath("file").toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), long(file.size()));
    EXPECT_EQ(TDemoPayload::LocatePayload(path), c.place);
    TDemoPayload p;
    if (c.place == TPayloadPlace::None) {
        try {
            p.LoadAnyFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const TNoPresentationError& e) {
            EXPECT_EQ(e.Detail(), "no presentation found in " + path);
            EXPECT_STREQ(e.what(), DamagedDataMessage) << "the player's answer stays message 100";
        }
        EXPECT_THROW(p.LoadAnyBytes(file, "x"), TNoPresentationError);
        return;
    }
    p.LoadAnyFile(path);
    EXPECT_EQ(p.FPayload, goodPayload());
    EXPECT_EQ(p.FPayloadOffset, c.place == TPayloadPlace::Bare ? 0 : 600);
    p.LoadAnyBytes(file, "x");
    EXPECT_EQ(p.FPayload, goodPayload());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadPlace,
    testing::Values(
        PlaceCase{"BarePayload", [] { return goodPayload(); }, TPayloadPlace::Bare},
        PlaceCase{"CarriedBehindTheWord", [] { return exeWith(600, goodPayload()); }, TPayloadPlace::Carried},
        // The player with nothing stamped: its word is 0, though a payload
        // follows (a word of 0 would point at the executable itself).
        PlaceCase{"WordZero", [] { return exeWith(0, goodPayload()); }, TPayloadPlace::None},
        PlaceCase{"WordPastTheEnd", [] { return exeWith(5000, goodPayload()); }, TPayloadPlace::None},
        PlaceCase{"WordNegative", [] { return exeWith(0x80000000u, goodPayload()); }, TPayloadPlace::None},
        // The word points one byte short of the header.
        PlaceCase{"WordBesideTheHeader", [] { return exeWith(599, goodPayload()); }, TPayloadPlace::None},
        // Shorter than the word at 252.
        PlaceCase{"TooShortForTheWord", [] { return Bytes(200, 0x41); }, TPayloadPlace::None},
        PlaceCase{"Empty", [] { return Bytes(); }, TPayloadPlace::None},
        // "SLD2.0" without its 0 byte at the start is no header.
        PlaceCase{"HeaderWithoutItsZero",
                  [] {
                      Bytes b = goodPayload();
                      b[6] = '!';
                      return b;
                  },
                  TPayloadPlace::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Payload, AFileThatCannotBeReadSaysWhy)
{
    QTemporaryDir dir;
    try {
        TDemoPayload::LocatePayload(dir.filePath("missing").toStdString());
        ADD_FAILURE() << "located";
    } catch (const TDemoDataError& e) {
        EXPECT_EQ(e.Detail(), "cannot read " + dir.filePath("missing").toStdString() + ": No such file or directory");
    }
    try {
        TDemoPayload::LocatePayload(dir.path().toStdString());
        ADD_FAILURE() << "located";
    } catch (const TDemoDataError& e) {
        EXPECT_EQ(e.Detail(), "cannot read " + dir.path().toStdString() + ": Is a directory");
    }
}

TEST(Payload, TheWordAt252SaysWhetherAPayloadIsStamped)
{
    QTemporaryDir dir;
    const auto write = [&](const char* name, const Bytes& b) {
        const std::string path = dir.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
        return path;
    };
    EXPECT_TRUE(TDemoPayload::HasPayloadWord(write("stamped", exeWith(600, goodPayload()))));
    // Damaged behind its word is still a show: it reports its damage.
    EXPECT_TRUE(TDemoPayload::HasPayloadWord(write("damaged", exeWith(600, Bytes(40, 1)))));
    EXPECT_FALSE(TDemoPayload::HasPayloadWord(write("unstamped", exeWith(0, {}))));
    EXPECT_FALSE(TDemoPayload::HasPayloadWord(write("short", Bytes(254, 0xFF))));
    EXPECT_FALSE(TDemoPayload::HasPayloadWord(dir.filePath("missing").toStdString()));
}

// The player given a show by name: a bare payload is read whole from
// offset 0, and a file carrying one behind an executable still through its
// word at 252, even when the payload there is big enough to have a word at
// 252 of its own.
TEST(Payload, LoadPayloadReadsABarePayloadAsTheFileItself)
{
    QTemporaryDir dir;
    // A common text of 400 letters that deflate cannot squeeze much, so that
    // the payload reaches past offset 256.
    std::u16string letters;
    for (std::uint32_t x = 1; letters.size() < 400; x = x * 1103515245u + 12345u)
        letters += char16_t(u'a' + (x >> 16) % 26);
    const Bytes big = payloadOf({textRecord(letters) + kTerminator, textRecord(u"slajd 1") + kTerminator});
    ASSERT_GT(big.size(), 256u);
    struct Row {
        const char* name;
        Bytes file;
        std::int64_t offset;  // where the payload must be found
    };
    const Row rows[] = {
        {"bare payload", big, 0},
        {"executable carrying it", AttachPayload(Bytes(300, 0), big), 300},
    };
    for (const Row& row : rows) {
        const std::string path = dir.filePath(row.name).toStdString();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(row.file.data()), long(row.file.size()));
        TDemoPayload p;
        ASSERT_TRUE(p.LoadPayload(path)) << row.name << ": " << (p.LastError() ? p.LastError()->what() : "");
        EXPECT_EQ(p.FPayloadOffset, row.offset) << row.name;
        EXPECT_EQ(p.FPayload, big) << row.name;
        EXPECT_EQ(textOf(*p.LoadPart(1), 0), u"slajd 1") << row.name;
    }
}

// Damaged containers, grouped by where they fail; each must be refused
// with message 100 and nothing allocated from the bad value.
struct DamageCase {
    const char* name;
    std::function<Bytes()> file;  // an executable image (word at 252)
    int part;                     // part to load, -1: refused while loading the payload
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

Bytes withExe(const Bytes& payload)
{
    return AttachPayload(Bytes(256, 0), payload);
}

Bytes patchedTable(std::int32_t count, std::vector<std::int32_t> offsets)
{
    Bytes payload = goodPayload();
    payload.resize(payload.size() - 4 - 8);  // drop the good table
    for (std::int32_t o : offsets)
        payload = payload + u32(std::uint32_t(o));
    return withExe(payload + u32(std::uint32_t(count)));
}

Bytes slideOf(const Bytes& decompressed)
{
    return withExe(payloadOf({kTerminator, decompressed}));
}

std::vector<DamageCase> damageCases()
{
    std::vector<DamageCase> v;
    // The payload offset word.
    v.push_back({"OffsetWordPastFileEnd", [] { Bytes f = withExe(goodPayload()); f[254] = 0x7F; return f; }, -1});
    v.push_back({"OffsetWordNegative", [] { Bytes f = withExe(goodPayload()); f[255] = 0x80; return f; }, -1});
    v.push_back({"FileShorterThanWord", [] { return Bytes(200, 0); }, -1});
    // The part table.
    v.push_back({"PayloadOfThreeBytes", [] { Bytes f(256, 0); f[252] = 0; f[253] = 1; return f + bytes({1, 2, 3}); }, -1});
    v.push_back({"CountBelowTwo", [] { return patchedTable(1, {10}); }, -1});
    v.push_back({"CountNegative", [] { return patchedTable(-3, {10, 10}); }, -1});
    v.push_back({"TableDoesNotFit", [] { return patchedTable(0x7FFFFFFF, {10, 10}); }, -1});
    v.push_back({"PartOffsetNegative", [] { return patchedTable(2, {10, -5}); }, -1});
    v.push_back({"PartOffsetPastPayload", [] { return patchedTable(2, {10, 100000}); }, -1});
    // Records inside a part.
    v.push_back({"RecordSizeBelowSix", [] { return slideOf(u16(3) + u32(5) + kTerminator); }, 1});
    v.push_back({"RecordSizeNegative", [] { return slideOf(u16(3) + u32(0x80000000u) + kTerminator); }, 1});
    v.push_back({"RecordSizeBeyondPart", [] { return slideOf(u16(3) + u32(0x7FFFFFFF) + bytes({0})); }, 1});
    v.push_back({"PartEndsInsideHeader", [] { return slideOf(u16(3) + bytes({9})); }, 1});
    v.push_back({"NoTerminator", [] { return slideOf(textRecord(u"x")); }, 1});
    v.push_back({"UndecodablePicture",
                 [] { return slideOf(record(1, bigPart(160, bytes({'B', 'M', 1}))) + kTerminator); }, 1});
    v.push_back({"PictureBeyondItsRecord",
                 [] { return slideOf(record(1, bytes({160}) + u32(99) + bytes({'B', 'M'})) + kTerminator); }, 1});
    // The compressed data itself.
    v.push_back({"CompressedDataCut", [] {
        Bytes p0 = CompressPart(kTerminator), p1 = CompressPart(textRecord(u"długi tekst") + kTerminator);
        p1.resize(p1.size() / 2);
        Bytes payload = bytes({'S', 'L', 'D', '2', '.', '0', 0, 0, 0, 0}) + p0 + p1;
        return withExe(payload + u32(10) + u32(std::uint32_t(10 + p0.size())) + u32(2));
    }, 1});
    v.push_back({"CompressedDataGarbage", [] {
        Bytes payload = bytes({'S', 'L', 'D', '2', '.', '0', 0, 0, 0, 0}) + CompressPart(kTerminator);
        const std::uint32_t off = std::uint32_t(payload.size());
        payload = payload + bytes({0x78, 0xDA, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x11});
        return withExe(payload + u32(10) + u32(off) + u32(2));
    }, 1});
    return v;
}

class PayloadDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(PayloadDamage, RefusedWithMessage100)
{
    const Bytes file = GetParam().file();
    TDemoPayload p;
    try {
        p.LoadExecutableBytes(file);
        if (GetParam().part < 0)
            FAIL() << "payload accepted";
        p.LoadPart(GetParam().part);
        FAIL() << "part accepted";
    } catch (const TDemoDataError& e) {
        EXPECT_STREQ(e.what(), "Niewłaściwy lub uszkodzony plik danych !");
        EXPECT_FALSE(e.Where().empty());
        EXPECT_EQ(e.Part(), GetParam().part) << e.Where();
    }
}

INSTANTIATE_TEST_SUITE_P(Damaged, PayloadDamage, testing::ValuesIn(damageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Payload, DamageIsPlacedByPartAndOffset)
{
    TDemoPayload p;
    // The second record's size is 2: it starts after the first record.
    const Bytes first = textRecord(u"ok");
    p.LoadExecutableBytes(slideOf(first + u16(3) + u32(2) + kTerminator));
    try {
        p.LoadPart(1);
        FAIL();
    } catch (const TDemoDataError& e) {
        EXPECT_EQ(e.Part(), 1);
        EXPECT_EQ(e.Offset(), std::int64_t(first.size()));
        EXPECT_EQ(e.Where(), "part 1, decompressed offset " + std::to_string(first.size()) +
                                 ": record size 2 is below 6");
    }
}

TEST(Payload, RandomDamageIsRefusedOrDecodedNeverACrash)
{
    // One part of every kind of record; then bytes changed at random.
    TDemoFrameDef def;
    def.FName = "GRAPHIC";
    TDemoBitmap bmp;
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(qRgb(9, 8, 7));
    bmp.FGraphic->LoadFromBytes(EncodeBmp(img));
    const Bytes part = textRecord(u"tytuł") + def.SaveToBytes() + bmp.SaveToBytes() +
                       record(4, bigPart(160, bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}))) +
                       kTerminator;
    const Bytes good = payloadOf({part, part});
    std::mt19937 rng(7);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bad = good;
        const int changes = 1 + int(rng() % 6);
        for (int c = 0; c < changes; ++c)
            bad[rng() % bad.size()] = std::uint8_t(rng());
        if (round % 10 == 0)
            bad.resize(rng() % bad.size());
        try {
            TDemoPayload p;
            p.LoadBareBytes(bad);
            for (int i = 0; i < p.PartCount(); ++i)
                p.LoadPart(i);
        } catch (const TDemoDataError& e) {
            ASSERT_STREQ(e.what(), DamagedDataMessage);
            ++refused;
        }
    }
    // Most changes hit compressed data, which zlib's check sum catches.
    EXPECT_GT(refused, 2000);
}

} // namespace
