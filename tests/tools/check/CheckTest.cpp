// sldtool check as a user runs it: a good show passes with its Auto-mode
// timeline; each kind of damage is found, placed and makes the exit status 1.
#include "demo/DemoAVI.h"
#include "demo/DemoText.h"
#include "demo/Payload.h"
#include "demo/PayloadWriter.h"

#include "../ToolTestSupport.h"
#include "ImageCompare.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kTool = SLD_BINARY_DIR "/bin/sldtool";
const QString kSample = SLD_BINARY_DIR "/samples/sample.sld";
const std::string kClip = SLD_SOURCE_DIR "/samples/sample/clip.avi";  // 2.0 s, 64 x 48

using Bytes = std::vector<std::uint8_t>;

using tooltest::ToolRun;

ToolRun check(const QString& file) { return tooltest::runProgram(kTool, {"check", file}); }

Bytes samplePart(int index)
{
    sld::TDemoPayload p;
    p.LoadAnyFile(kSample.toStdString());
    return p.DecompressPart(index);
}

// A part's records without its terminator, so parts can be strung together.
Bytes recordsOf(const sld::TDemoFrame& frame)
{
    Bytes b = sld::EncodePart(frame);
    b.resize(b.size() - 2);
    return b;
}

Bytes clipRecord(std::uint32_t flags)
{
    sld::TDemoFrame f;
    auto clip = std::make_unique<sld::TDemoAVI>();
    clip->FFlags = flags;
    clip->FFileName = kClip;  // saving copies this file into big part 160
    f.Add(std::move(clip));
    return recordsOf(f);
}

Bytes textRecord(const std::u16string& text)
{
    sld::TDemoFrame f;
    auto t = std::make_unique<sld::TDemoPlainText>();
    t->FText = text;
    f.Add(std::move(t));
    return recordsOf(f);
}

// A picture or clip record whose big part 160 holds data as it stands.
Bytes rawBigPartRecord(std::uint16_t classId, const std::string& data)
{
    const std::uint32_t n = std::uint32_t(data.size());
    const std::uint32_t size = 6 + 5 + n + 1;  // header, the part's kind and length, its data, end marker
    Bytes r = {std::uint8_t(classId), std::uint8_t(classId >> 8),      // class id
               std::uint8_t(size), std::uint8_t(size >> 8), std::uint8_t(size >> 16), std::uint8_t(size >> 24),
               0xA0,                                                   // big part, kind 160
               std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), std::uint8_t(n >> 24)};
    for (const char c : data)                                          // the file image
        r.push_back(std::uint8_t(c));
    r.push_back(0);                                                    // end marker
    return r;
}

Bytes part(std::initializer_list<Bytes> records)
{
    Bytes b;
    for (const Bytes& r : records)
        b.insert(b.end(), r.begin(), r.end());
    b.insert(b.end(), {0, 0});  // terminator
    return b;
}

QString writeShow(const QString& name, const sld::TPayloadWriter& w)
{
    const QString path = sldtest::scratchDir("check-" + name) + "/show.sld";
    EXPECT_TRUE(tooltest::writeBytes(path, w.Build()));
    return path;
}

TEST(Check, GoodShowHasNoProblemsAndItsTimeline)
{
    sld::TPayloadWriter w;
    w.AddPart(samplePart(0));                    // the sample's common part
    w.AddPart(samplePart(1));                    // slide 1: text and a picture
    w.AddPart(part({clipRecord(0x80)}));         // slide 2: 2 s clip, plays at once
    w.AddPart(part({clipRecord(0)}));            // slide 3: 2 s clip, waits for Next
    w.AddPart(part({textRecord(u"koniec")}));    // slide 4: text only
    const ToolRun r = check(writeShow("good", w));
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\nno problems\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("slide   1  at       0 s: 10 s  (no clip)")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("slide   2  at      10 s: 10 s  (clip 2.0 s, plays at once")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("slide   3  at      20 s: 20 s  (clip 2.0 s, waits for Next")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("slide   4  at      40 s: 10 s  (no clip; the next tick goes back to slide 1)"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("one full loop: 50 s (50 s)")) << r.out.toStdString();
    // Not run in a terminal: no progress bar, on either stream.
    EXPECT_FALSE(r.out.contains("checking [") || r.err.contains("checking [")) << r.err.toStdString();
}

TEST(Check, TheBuiltSampleIsClean)
{
    const ToolRun r = check(kSample);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\nno problems\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("one full loop: ")) << r.out.toStdString();
}

// A record of a class the player does not know is skipped by it: a note,
// not a problem.
TEST(Check, UnknownClassIsANoteNotAProblem)
{
    sld::TPayloadWriter w;
    w.AddPart(samplePart(0));
    const Bytes text = textRecord(u"abc");                       // 38 bytes
    const Bytes unknown = {7, 0, 9, 0, 0, 0, 0xAA, 0xBB, 0x00};  // class id 7, size 9, 3 body bytes
    w.AddPart(part({text, unknown, text}));
    const ToolRun r = check(writeShow("unknown", w));
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QRegularExpression("\\(slide 1\\) at offset \\d+: 2 records\n"
                                                  "    note: record 1 at decompressed offset 38: unknown class id 7, "
                                                  "skipped as the player skips it\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\nno problems\n")) << r.out.toStdString();
}

// A clip that cannot be played is a problem, but the player passes over it
// (the clip counts as finished): its slides stay one tick each, in the slide
// or in the common part, which serves every slide without a clip.
struct BadClipCase {
    const char* name;
    bool inCommonPart;
};

class CheckBadClip : public testing::TestWithParam<BadClipCase> {};

TEST_P(CheckBadClip, IsAProblemAndItsSlidesStayOneTick)
{
    const Bytes bad = rawBigPartRecord(4, std::string("RIFF\x20\0\0\0AVI LIST", 16) + std::string(200, '\x55'));
    Bytes common = samplePart(0);
    if (GetParam().inCommonPart)
        common.insert(common.end() - 2, bad.begin(), bad.end());  // before its terminator
    sld::TPayloadWriter w;
    w.AddPart(common);
    const Bytes text = textRecord(u"abc");
    w.AddPart(GetParam().inCommonPart ? part({text}) : part({text, bad}));
    w.AddPart(part({textRecord(u"koniec")}));
    const ToolRun r = check(writeShow(QString("badclip-") + GetParam().name, w));
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\n1 problem\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("slide   1  at       0 s: 10 s  (the clip cannot be played: it counts as finished, "
                               "and the next tick moves on)"))
        << r.out.toStdString();
    const char* last = GetParam().inCommonPart ? "slide   2  at      10 s: 10 s  (the clip cannot be played"
                                               : "slide   2  at      10 s: 10 s  (no clip";
    EXPECT_TRUE(r.out.contains(last)) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("one full loop: 20 s (20 s)")) << r.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Where, CheckBadClip,
                         testing::Values(BadClipCase{"InTheSlide", false}, BadClipCase{"InTheCommonPart", true}),
                         [](const testing::TestParamInfo<BadClipCase>& i) { return std::string(i.param.name); });

// A text record whose last part, a big part the text class keeps, is cut
// short by the record's end: the player shows the slide, keeping the part
// with zeros for the missing bytes. check notes it without a problem, and
// extract writes the part zero-filled, so packing that gives it whole.
TEST(Check, KeptPartCutShortIsANoteAndExtractFillsItWithZeros)
{
    sld::TPayloadWriter w;
    w.AddPart(samplePart(0));
    const Bytes text = textRecord(u"abc");                       // 38 bytes
    const Bytes cut = {3, 0, 21, 0, 0, 0,                        // class id 3, size 21
                       0xFF, 4, 0, 1, 0, 'x', 0,                 // string part, L 4, tag 1, "x"
                       0xAA, 10, 0, 0, 0,                        // big part, kind 170, length 10
                       1, 2, 3};                                 // 3 of its 10 bytes; the record ends
    w.AddPart(part({text, cut}));
    const QString show = writeShow("kept-cut", w);
    const ToolRun r = check(show);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QRegularExpression("\\(slide 1\\) at offset \\d+: 2 records\n"
                                                  "    note: record 1 at decompressed offset 38: its last kept part "
                                                  "is cut short by the record's end, 7 bytes missing; kept with "
                                                  "zeros in their place, as the player keeps it\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\nno problems\n")) << r.out.toStdString();

    const QString dir = sldtest::scratchDir("check-kept-cut-extract");
    const ToolRun extract = tooltest::runProgram(kTool, {"extract", show, dir + "/out"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err.toStdString();
    QFile manifest(dir + "/out/manifest.json");
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QJsonObject item = QJsonDocument::fromJson(manifest.readAll())
                                 .object()["slides"][0]["items"][1].toObject();
    QFile kept(dir + "/out/" + item["kept_parts_file"].toString());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << item["kept_parts_file"].toString().toStdString();
    EXPECT_EQ(kept.readAll().toHex(), "aa0a000000" "010203" "00000000000000");
    const ToolRun pack = tooltest::runProgram(kTool, {"pack", dir + "/out/manifest.json", "-o", dir + "/whole.sld"});
    ASSERT_EQ(pack.exitCode, 0) << pack.err.toStdString();
    const ToolRun again = check(dir + "/whole.sld");
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
    EXPECT_FALSE(again.out.contains("note:")) << again.out.toStdString();
}

struct DamageCase {
    const char* name;
    // Builds the show's payload from the sample's parts.
    std::function<Bytes()> build;
    const char* problem;  // the problem's line, or its start
    int problems;         // how many are listed
    const char* detail = "";  // further text of that line
};

Bytes showWithPart1(const Bytes& stream1)
{
    sld::TPayloadWriter w;
    w.AddPart(samplePart(0));
    w.AddCompressedPart(stream1);
    w.AddPart(samplePart(2));
    return w.Build();
}

// An EMF of 100 x 100 pixels (a square inch frame) holding the given
// records between its header and its end record.
std::string emf(const std::string& records)
{
    std::string b;
    auto u32 = [&b](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += char(v >> (8 * i)); };
    const std::uint32_t total = 88 + std::uint32_t(records.size()) + 20;
    u32(1); u32(88);                                  // EMR_HEADER and its size
    u32(0); u32(0); u32(99); u32(99);                 // bounds, device pixels
    u32(0); u32(0); u32(2540); u32(2540);             // frame, 0.01 mm
    u32(0x464D4520); u32(0x10000); u32(total);        // " EMF", version, file size
    u32(3); u32(1);                                   // records; handles, reserved
    u32(0); u32(0); u32(0);                           // no description, no palette
    u32(1024); u32(768); u32(270); u32(203);          // reference device
    b += records;
    u32(14); u32(20); u32(0); u32(16); u32(20);       // EMR_EOF
    return b;
}

// An EMR_COMMENT with an EMF+ header record (type 0x4001, 28 bytes).
const std::string kEmfPlusComment = std::string("\x46\0\0\0\x2C\0\0\0\x20\0\0\0EMF+", 16) +
                                    std::string("\x01\x40\x01\0\x1C\0\0\0\x10\0\0\0\x02\x10\xC0\xDB"
                                                "\0\0\0\0\x60\0\0\0\x60\0\0\0", 28);
// EMR_EXTSELECTCLIPRGN naming 48 bytes of region data and holding 32.
const std::string kShortRegion = std::string("\x4B\0\0\0\x30\0\0\0\x30\0\0\0\x05\0\0\0", 16) +
                                 std::string("\x20\0\0\0\x01\0\0\0\x01\0\0\0\x10\0\0\0", 16) +
                                 std::string(16, '\0');

class CheckDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(CheckDamage, IsFoundAndPlaced)
{
    const DamageCase& c = GetParam();
    const QString path = sldtest::scratchDir(QString("check-damage-") + c.name) + "/show.sld";
    ASSERT_TRUE(tooltest::writeBytes(path, c.build()));
    const ToolRun r = check(path);
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QString("\n%1 problem").arg(c.problems))) << r.out.toStdString();
    const qsizetype at = r.out.indexOf(QString("\n  ") + c.problem);
    ASSERT_GE(at, 0) << r.out.toStdString();
    const QString line = r.out.mid(at + 1, r.out.indexOf('\n', at + 1) - at - 1);
    EXPECT_TRUE(line.contains(c.detail)) << line.toStdString();
}

const Bytes kText = textRecord(u"abc");  // 38 bytes: the bad record after it starts at 38

INSTANTIATE_TEST_SUITE_P(
    Damage, CheckDamage,
    testing::Values(
        // Flipped bytes right after the zlib header break the first block's
        // code tables: nothing of the part comes out.
        DamageCase{"FlippedZlibBytes",
                   [] {
                       Bytes z = sld::CompressPart(samplePart(1));
                       for (std::size_t i = 2; i < 10; ++i)
                           z[i] ^= 0xFF;
                       return showWithPart1(z);
                   },
                   "part 1 (slide 1), record 0 at decompressed offset ", 1, ": compressed data damaged ("},
        DamageCase{"TruncatedPart",
                   [] {
                       Bytes z = sld::CompressPart(samplePart(1));
                       z.resize(z.size() / 2);
                       return showWithPart1(z);
                   },
                   "part 1 (slide 1), record 1 (TDemoBitmap) at decompressed offset", 1,
                   ": compressed data ends before the part's end"},
        // A bitmap whose file image is no BMP, after a good text record;
        // the check goes on to the record after it.
        DamageCase{"BadPicture",
                   [] {
                       return showWithPart1(sld::CompressPart(
                           part({kText, rawBigPartRecord(1, "BM this is no bitmap"), kText})));
                   },
                   "part 1 (slide 1), record 1 (TDemoBitmap) at decompressed offset 38: ", 1},
        DamageCase{"BadClip",
                   [] {
                       return showWithPart1(sld::CompressPart(
                           part({kText, rawBigPartRecord(4, std::string("RIFF\x20\0\0\0AVI LIST", 16) +
                                                                std::string(200, '\x55'))})));
                   },
                   "part 1 (slide 1), record 1 (TDemoAVI) at decompressed offset 38: ", 1, "the clip cannot be played: "},
        // Two bad pictures in one part: both are listed.
        DamageCase{"TwoBadPictures",
                   [] {
                       return showWithPart1(sld::CompressPart(part(
                           {rawBigPartRecord(1, "BMx"), kText, rawBigPartRecord(2, "no metafile")})));
                   },
                   "part 1 (slide 1), record 2 (TDemoMetafile) at decompressed offset", 2},
        // A metafile of EMF+ records only draws nothing here.
        DamageCase{"EmfPlusOnlyPicture",
                   [] { return showWithPart1(sld::CompressPart(part({kText, rawBigPartRecord(2, emf(kEmfPlusComment))}))); },
                   "part 1 (slide 1), record 1 (TDemoMetafile) at decompressed offset 38: ", 1,
                   "the metafile cannot be drawn: it holds only EMF+ records, which are not played"},
        // A malformed metafile record is passed over, and said so.
        DamageCase{"MetafileRecordPassedOver",
                   [] { return showWithPart1(sld::CompressPart(part({kText, rawBigPartRecord(2, emf(kShortRegion))}))); },
                   "part 1 (slide 1), record 1 (TDemoMetafile) at decompressed offset 38: ", 1,
                   "metafile record 2 (type 75) at offset 88: "},
        DamageCase{"RecordSizeBelowSix",
                   [] {
                       return showWithPart1(sld::CompressPart(part({kText, Bytes{3, 0, 5, 0, 0, 0}})));
                   },
                   "part 1 (slide 1), record 1 (TDemoPlainText) at decompressed offset 38: record size 5 is below 6",
                   1},
        // A part count that the file cannot hold (in its last 4 bytes).
        DamageCase{"PartTableTooLarge",
                   [] {
                       Bytes b = showWithPart1(sld::CompressPart(samplePart(1)));
                       for (std::size_t i = b.size() - 4; i < b.size() - 1; ++i)
                           b[i] = 0xFF;
                       b.back() = 0x7F;
                       return b;
                   },
                   "container at file offset ", 1, "part table of 2147483647 entries does not fit"}),
    [](const testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

} // namespace

namespace {

// On a terminal (script gives the command one) the bar is drawn, and wiped
// again before the report.
TEST(Check, DrawsAProgressBarOnlyOnATerminal)
{
    if (QStandardPaths::findExecutable("script").isEmpty())
        GTEST_SKIP() << "script (bsdutils) not installed";
    const ToolRun r = tooltest::runProgram("script", {"-qec", kTool + " check " + kSample, "/dev/null"});
    const QString& tty = r.out;
    EXPECT_EQ(r.exitCode, 0) << tty.toStdString();
    EXPECT_TRUE(tty.contains("checking [")) << tty.toStdString();
    EXPECT_TRUE(tty.contains("\r\x1b[K" + kSample + ": ")) << tty.toStdString();
}

} // namespace
