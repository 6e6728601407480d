// The player's loader and every sldtool command read parts through one
// reader: what the player refuses, check, render and extract refuse for the
// same reason at the same place, and what it loads they pass. Check's own
// work over a payload stays bounded however its part table points.
#include "demo/Payload.h"
#include "demo/PayloadWriter.h"
#include "demo/DemoText.h"

#include "../../demo/RecordFixture.h"
#include "../ToolTestSupport.h"
#include "BudgetFixtures.h"
#include "ImageCompare.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <map>

namespace {

using namespace recfix;
using tooltest::ToolRun;

const QString kTool = SLD_BINARY_DIR "/bin/sldtool";
const Bytes kHeader = bytes({'S', 'L', 'D', '2', '.', '0', 0, 0, 0, 0});  // magic, then four zeros
const Bytes kTerminator = bytes({0, 0});

ToolRun tool(const QStringList& args) { return tooltest::runProgram(kTool, args); }

QString writeShow(const QString& name, const Bytes& payload)
{
    const QString path = sldtest::scratchDir("shared-reader-" + name) + "/show.sld";
    EXPECT_TRUE(tooltest::writeBytes(path, payload));
    return path;
}

// One zlib stream of n MiB of zero bytes, made without deflating them all.
Bytes zeroStream(std::size_t mib) { return budgetfix::ZeroStream(mib); }

// Header, the streams back to back, then a part table whose entry i is
// offsetOf(start of each stream) for part i.
using TableFn = std::function<std::vector<std::uint32_t>(const std::vector<std::uint32_t>& starts)>;

Bytes payloadOf(const std::vector<Bytes>& streams, const TableFn& table)
{
    Bytes payload = kHeader;
    std::vector<std::uint32_t> starts;
    for (const Bytes& s : streams) {
        starts.push_back(std::uint32_t(payload.size()));
        payload = payload + s;
    }
    const std::vector<std::uint32_t> offsets = table(starts);
    for (std::uint32_t o : offsets)
        payload = payload + u32(o);
    return payload + u32(std::uint32_t(offsets.size()));
}

const TableFn kInOrder = [](const std::vector<std::uint32_t>& starts) { return starts; };

// How the player's loader answers a payload: refused whole, or per part.
struct TPlayerVerdict {
    std::optional<sld::TDemoDataError> container;
    std::map<int, sld::TDemoDataError> refused;  // part -> its error
    int parts = 0;
};

TPlayerVerdict playerVerdict(const Bytes& payload, const std::vector<int>& only = {})
{
    TPlayerVerdict v;
    sld::TDemoPayload p;
    try {
        p.LoadBareBytes(payload);
    } catch (const sld::TDemoDataError& e) {
        v.container = e;
        return v;
    }
    v.parts = p.PartCount();
    for (int i = 0; i < p.PartCount(); ++i) {
        if (!only.empty() && std::find(only.begin(), only.end(), i) == only.end())
            continue;
        try {
            p.LoadPart(i);
        } catch (const sld::TDemoDataError& e) {
            v.refused.emplace(i, e);
        }
    }
    return v;
}

// check's problem lines per part, in order ("  part 3 (slide 3)..."), from
// the list under "N problems" that ends at the first empty line.
std::map<int, QStringList> problemLines(const QString& out)
{
    std::map<int, QStringList> lines;
    static const QRegularExpression list("\\n\\d+ problems?\\n(.*?)\\n\\n", QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression line("^  part (\\d+) \\(.*$", QRegularExpression::MultilineOption);
    const QString problems = list.match(out).captured(1);
    for (auto it = line.globalMatch(problems); it.hasNext();) {
        const auto m = it.next();
        lines[m.captured(1).toInt()].append(m.captured(0));
    }
    return lines;
}

// The check's line for a problem the player raised: the same place and text.
QString placed(const sld::TDemoDataError& e)
{
    return QString(" at decompressed offset %1: %2").arg(e.Offset()).arg(QString::fromStdString(e.Detail()));
}

// check's verdict on the file equals the player's: the same parts refused,
// each listed first with the place and text the player's error has; and the
// exit status says whether any was.
void expectSameVerdict(const QString& path, const Bytes& payload)
{
    const TPlayerVerdict player = playerVerdict(payload);
    const ToolRun r = tool({"check", path});
    const std::string out = r.out.toStdString();
    if (player.container) {
        EXPECT_EQ(r.exitCode, 1) << out;
        EXPECT_TRUE(r.out.contains(QString("container at file offset %1: %2")
                                       .arg(player.container->Offset())
                                       .arg(QString::fromStdString(player.container->Detail()))))
            << out;
        return;
    }
    EXPECT_EQ(r.exitCode, player.refused.empty() ? 0 : 1) << out;
    const auto lines = problemLines(r.out);
    for (int i = 0; i < player.parts; ++i) {
        const auto refused = player.refused.find(i);
        const auto listed = lines.find(i);
        ASSERT_EQ(refused != player.refused.end(), listed != lines.end()) << "part " << i << "\n" << out;
        if (refused != player.refused.end()) {
            EXPECT_TRUE(listed->second.front().endsWith(placed(refused->second))) << refused->second.Where() << "\n"
                                                                                  << out;
        }
    }
}

Bytes textRecord(const std::u16string& text)
{
    sld::TDemoPlainText t;
    t.FText = text;
    return t.SaveToBytes();
}

struct VerdictCase {
    const char* name;
    std::function<Bytes()> payload;
    const char* note = "";  // a note check must give as well
    friend void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }
};

const Bytes kCommon = sld::CompressPart(kTerminator);
const Bytes kSlide = sld::CompressPart(textRecord(u"slajd o długim tytule, żeby strumień był dłuższy") + kTerminator);
Bytes cut(Bytes z) { z.resize(z.size() / 2); return z; }
Bytes lastByteFlipped(Bytes z) { z.back() ^= 0x5A; return z; }

std::vector<VerdictCase> verdictCases()
{
    return {
        {"StreamCutBeforeTheTerminator", [] { return payloadOf({kCommon, cut(kSlide), kSlide}, kInOrder); }},
        {"CheckSumBrokenBehindTheTerminator",
         [] { return payloadOf({kCommon, lastByteFlipped(kSlide), kSlide}, kInOrder); },
         "; the player does not read that far"},
        // The last part's stream stops short, so it reads on into the part
        // table and the end of the payload.
        {"LastStreamRunsPastThePayloadsEnd", [] { return payloadOf({kCommon, kSlide, cut(kSlide)}, kInOrder); }},
        {"OffsetPastThePayloadsEnd",
         [] {
             return payloadOf({kCommon, kSlide},
                              [](const auto& s) { return std::vector<std::uint32_t>{s[0], s[1], 100000}; });
         }},
        {"TwoSlidesOneStream",
         [] {
             return payloadOf({kCommon, kSlide}, [](const auto& s) { return std::vector<std::uint32_t>{s[0], s[1], s[1]}; });
         },
         "the same stream as part 1 (the same offset), read once for both"},
        {"TwoSlidesOneCutStream",
         [] {
             return payloadOf({kCommon, cut(kSlide)},
                              [](const auto& s) { return std::vector<std::uint32_t>{s[0], s[1], s[1]}; });
         }},
        // Part 2 begins two bytes into part 1's stream, past its zlib header.
        {"StreamStartsInsideAnother",
         [] {
             return payloadOf({kCommon, kSlide},
                              [](const auto& s) { return std::vector<std::uint32_t>{s[0], s[1], s[1] + 2}; });
         }},
        // A bitmap that is no bitmap between two texts: the player refuses
        // the part there; check lists it there and reads on.
        {"UndecodablePictureBetweenTexts",
         [] {
             const Bytes part = textRecord(u"przed") + record(1, bigPart(160, bytes({'B', 'M', 1}))) +
                                textRecord(u"po") + kTerminator;
             return payloadOf({kCommon, sld::CompressPart(part)}, kInOrder);
         },
         "(slide 1) at offset 20: 2 records\n"},  // both texts: the common part's stream is 10 bytes
    };
}

class SameVerdict : public testing::TestWithParam<VerdictCase> {};

TEST_P(SameVerdict, CheckRefusesWhatThePlayerRefusesWhereItDoes)
{
    const Bytes payload = GetParam().payload();
    const QString path = writeShow(GetParam().name, payload);
    expectSameVerdict(path, payload);
    if (*GetParam().note) {
        const ToolRun r = tool({"check", path});
        EXPECT_TRUE(r.out.contains(GetParam().note)) << r.out.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, SameVerdict, testing::ValuesIn(verdictCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A part that inflates past the player's limit: the loader refuses it, and
// check, render and extract refuse it with the same message and place.
TEST(SharedReader, DeflateBombIsRefusedAlikeEverywhere)
{
    const std::size_t mib = (sld::MaxInflatedPart >> 20) + 1;
    const Bytes payload = payloadOf({kCommon, zeroStream(mib)}, kInOrder);
    const QString path = writeShow("bomb", payload);

    const TPlayerVerdict player = playerVerdict(payload);
    ASSERT_EQ(player.refused.count(1), 1u);
    const sld::TDemoDataError& e = player.refused.at(1);
    EXPECT_STREQ(e.what(), sld::DamagedDataMessage);
    EXPECT_EQ(e.Part(), 1);
    EXPECT_EQ(e.Offset(), std::int64_t(sld::MaxInflatedPart));

    const ToolRun check = tool({"check", path});
    EXPECT_EQ(check.exitCode, 1) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains("\n  part 1 (slide 1)" + placed(e) + "\n")) << check.out.toStdString();

    const QString dir = sldtest::scratchDir("shared-reader-bomb-out");
    const QString where = QString::fromStdString(e.Where());
    for (const QStringList& args : {QStringList{"render", path, "--slide", "1", "-o", dir + "/slide.png"},
                                    QStringList{"extract", path, dir + "/extracted"}}) {
        const ToolRun r = tool(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString(": %1\n%2\n").arg(sld::DamagedDataMessage, where)))
            << args.join(' ').toStdString() << "\n" << r.err.toStdString();
    }
}

// Ten thousand slides pointing at one stream of 64 MiB: check reads it once
// (ten thousand readings would be 640 GiB) and passes what the player loads.
TEST(SharedReader, ManyPartsAtOneStreamAreReadOnce)
{
    constexpr int kSlides = 10000;
    const Bytes payload = payloadOf({kCommon, zeroStream(64)}, [](const auto& s) {
        std::vector<std::uint32_t> table(kSlides + 1, s[1]);
        table[0] = s[0];
        return table;
    });
    const TPlayerVerdict player = playerVerdict(payload, {1, kSlides});
    EXPECT_TRUE(player.refused.empty());
    QElapsedTimer clock;
    clock.start();
    const QString path = writeShow("many-at-one", payload);
    const ToolRun r = tool({"check", path});
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(r.exitCode, 0) << r.out.right(2000).toStdString();
    EXPECT_TRUE(r.out.contains(QString("part %1 (slide %1) at offset").arg(kSlides))) << r.out.right(2000).toStdString();
    EXPECT_EQ(r.out.count("the same stream as part 1 (the same offset)"), kSlides - 1);
    RecordProperty("check_ms", int(ms));
    // info reads every part too.
    const ToolRun info = tool({"info", path});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QString("slide %1 (part %1 at offset").arg(kSlides))) << info.err.toStdString();
}

// Streams that begin inside one another and share the bytes that expand.
// Stream k starts 14 k bytes in: a zlib header, a stored block holding a
// terminator (so the part loads: an empty slide), and a stored block holding
// the streams after it; all of them end in the same 16 MiB of zeros (whose
// check sum is right for the last stream only: behind the terminator, that
// does not matter). Each reading inflates 16 MiB from a payload of some
// 20 KiB, so check stops once its budget is spent and lists the parts it did
// not read; those it read pass, as the player loads them.
TEST(SharedReader, OverlappingStreamsShareOneBudget)
{
    constexpr int kStreams = 200;
    constexpr unsigned kLevel = 14;  // bytes of one stream before the next begins
    Bytes tail = zeroStream(16);
    tail.erase(tail.begin(), tail.begin() + 2);  // its zlib header: its blocks follow the stored ones
    Bytes nested;
    for (int k = 0; k < kStreams; ++k) {
        const unsigned rest = kLevel * unsigned(kStreams - 1 - k);  // the streams after this one
        nested = nested + bytes({0x78, 0x01}) +                      // zlib header
                 bytes({0x00, 0x02, 0x00, 0xFD, 0xFF, 0x00, 0x00}) +  // stored block: the terminator
                 bytes({0x00}) + u16(rest) + u16(~rest & 0xFFFF);     // stored block: what follows
    }
    const Bytes payload = payloadOf({kCommon, nested + tail}, [&](const auto& s) {
        std::vector<std::uint32_t> table{s[0]};
        for (int k = 0; k < kStreams; ++k)
            table.push_back(s[1] + kLevel * std::uint32_t(k));
        return table;
    });
    const QString path = writeShow("overlapping", payload);
    const ToolRun r = tool({"check", path});
    EXPECT_EQ(r.exitCode, 1) << r.out.right(2000).toStdString();
    const auto lines = problemLines(r.out);
    std::vector<int> read;
    for (int i = 1; i <= kStreams; ++i) {
        const auto listed = lines.find(i);
        if (listed == lines.end() || !listed->second.front().contains("not read: the parts overlap"))
            read.push_back(i);
    }
    ASSERT_FALSE(read.empty()) << r.out.right(2000).toStdString();
    // The stated bound: twice 1033 bytes per payload byte and 1024 per part,
    // passed by one reading at most.
    const double budget = 2.0 * (1033.0 * double(payload.size()) + 1024.0 * (kStreams + 1));
    const double reading = double(16 << 20);
    EXPECT_LE(double(read.size() - 1) * reading, budget) << read.size() << " parts read";
    EXPECT_GT(lines.size(), std::size_t(kStreams / 2));
    // info stops at the budget as well, naming the first part it did not read.
    const ToolRun info = tool({"info", path});
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_TRUE(info.err.contains(QString("part %1 not read: the parts overlap").arg(read.size() + 1)))
        << info.err.toStdString();
    // Every part read has the player's verdict.
    const TPlayerVerdict player = playerVerdict(payload, read);
    for (int i : read) {
        const auto refused = player.refused.find(i);
        const auto listed = lines.find(i);
        ASSERT_EQ(refused != player.refused.end(), listed != lines.end()) << "part " << i;
        if (refused != player.refused.end()) {
            EXPECT_TRUE(listed->second.front().endsWith(placed(refused->second))) << listed->second.front().toStdString();
        }
    }
}

} // namespace
