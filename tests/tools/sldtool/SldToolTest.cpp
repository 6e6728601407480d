// sldtool as a user runs it: exit statuses, messages, and the round trip
// pack -> info -> extract -> pack.
#include "demo/Payload.h"
#include "demo/PayloadWriter.h"

#include "../ToolTestSupport.h"
#include "ImageCompare.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const QString kTool = SLD_BINARY_DIR "/bin/sldtool";
const QString kSample = SLD_SOURCE_DIR "/samples/sample/manifest.json";

using tooltest::ToolRun;

ToolRun sldtool(const QStringList& args) { return tooltest::runProgram(kTool, args, 60000); }

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject infoJson(const QString& file)
{
    const ToolRun r = sldtool({"info", file, "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

// Every part of a presentation file, decompressed.
std::vector<std::vector<std::uint8_t>> decompressedParts(const QString& file)
{
    sld::TDemoPayload p;
    p.LoadAnyFile(file.toStdString());
    std::vector<std::vector<std::uint8_t>> parts;
    for (int i = 0; i < p.PartCount(); ++i)
        parts.push_back(p.DecompressPart(i));
    return parts;
}

TEST(SldTool, PackInfoExtractPackGivesTheSameRecords)
{
    const QString dir = sldtest::scratchDir("sldtool-roundtrip");
    const QString first = dir + "/first.sld";
    ASSERT_EQ(sldtool({"pack", kSample, "-o", first}).exitCode, 0);
    const QJsonObject info = infoJson(first);
    EXPECT_EQ(info["payload_offset"].toInt(), 0);
    EXPECT_EQ(info["payload_size"].toInt(), readFile(first).size());
    // The sample grows; its manifest says how many slides it has.
    const int slides = int(QJsonDocument::fromJson(readFile(kSample)).object()["slides"].toArray().size());
    ASSERT_GT(slides, 0);
    EXPECT_EQ(info["slide_count"].toInt(), slides);
    const QJsonArray parts = info["parts"].toArray();
    ASSERT_EQ(parts.size(), slides + 1);
    EXPECT_EQ(parts[0].toObject()["offset"].toInt(), 10);
    const QJsonObject title = parts[0].toObject()["records"].toArray()[0].toObject();
    EXPECT_EQ(title["class"].toString(), "TDemoPlainText");
    EXPECT_EQ(title["flags"].toInt(), 17);
    EXPECT_EQ(title["text"].toString(), QString::fromUtf8("Przykładowa prezentacja"));

    ASSERT_EQ(sldtool({"extract", first, dir + "/out"}).exitCode, 0);
    const QString second = dir + "/second.sld";
    const ToolRun again = sldtool({"pack", dir + "/out/manifest.json", "-o", second});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(decompressedParts(second), decompressedParts(first));
}

// An RTF file is held one code unit per byte and comes back out of extract
// byte for byte, whatever its bytes; a text widened past 0xFF (written into
// the manifest) comes back as UTF-8 marked so, and packs to the same units.
TEST(SldTool, RichTextFilesComeBackByteForByte)
{
    const QString dir = sldtest::scratchDir("sldtool-rtf-bytes");
    const QByteArray raw("{\\rtf1\\ansi\\ansicpg1250 Za\xbf\xf3\xb3\xe6 \\'b9\\'e6}");
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every.append(char(b));
    writeFile(dir + "/raw.rtf", raw);
    writeFile(dir + "/every.rtf", every);
    writeFile(dir + "/manifest.json", R"({"slides": [{"items": [
        {"type": "rtf", "file": "raw.rtf"},
        {"type": "rtf", "file": "every.rtf"},
        {"type": "rtf", "text": "{\\rtf1 ąćęż}"}
      ]}]})");
    const QString first = dir + "/first.sld";
    const ToolRun pack = sldtool({"pack", dir + "/manifest.json", "-o", first});
    ASSERT_EQ(pack.exitCode, 0) << pack.err.toStdString();
    const QJsonArray items = infoJson(first)["parts"][1]["records"].toArray();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]["text"].toString(), QString::fromLatin1(raw));   // one unit per byte
    EXPECT_EQ(items[1]["text"].toString(), QString::fromLatin1(every));

    ASSERT_EQ(sldtool({"extract", first, dir + "/out"}).exitCode, 0);
    const QJsonArray out =
        QJsonDocument::fromJson(readFile(dir + "/out/manifest.json")).object()["slides"][0]["items"].toArray();
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(readFile(dir + "/out/" + out[0]["file"].toString()), raw);
    EXPECT_EQ(readFile(dir + "/out/" + out[1]["file"].toString()), every);
    EXPECT_FALSE(out[0].toObject().contains("encoding"));
    EXPECT_EQ(out[2]["encoding"].toString(), "utf8");
    EXPECT_EQ(readFile(dir + "/out/" + out[2]["file"].toString()), QByteArray("{\\rtf1 ąćęż}"));

    const QString second = dir + "/second.sld";
    ASSERT_EQ(sldtool({"pack", dir + "/out/manifest.json", "-o", second}).exitCode, 0);
    EXPECT_EQ(decompressedParts(second), decompressedParts(first));
}

QByteArray png(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A placeable WMF of 720 x 360 units at 720 units per inch: 96 x 48 pixels.
QByteArray wmf()
{
    QByteArray b;
    auto u16 = [&](unsigned v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
    u32(0x9AC6CDD7); u16(0);                     // key, handle
    u16(0); u16(0); u16(720); u16(360);          // bounding box
    u16(720); u32(0);                            // units per inch, reserved
    unsigned sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= unsigned(uchar(b[i]) | (uchar(b[i + 1]) << 8));
    u16(sum);
    u16(1); u16(9); u16(0x300); u32(12);         // type, header words, version, size in words
    u16(0); u32(3); u16(0);                      // objects, largest record, parameters
    u32(3); u16(0);                              // end record
    return b;
}

// A Windows metafile as programs write it to disk: no placeable header, a
// window of 1440 x 720 twips set by its records.
QByteArray bareWmf()
{
    QByteArray b;
    auto u16 = [&](unsigned v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
    u16(1); u16(9); u16(0x300); u32(9 + 4 + 5 + 3);  // type, header words, version, size in words
    u16(0); u32(5); u16(0);                      // objects, largest record, parameters
    u32(4); u16(0x0103); u16(8);                 // SetMapMode(MM_ANISOTROPIC)
    u32(5); u16(0x020C); u16(720); u16(1440);    // SetWindowExt: height, width
    u32(3); u16(0);                              // end record
    return b;
}

TEST(SldTool, PackGivesABareWmfItsPlaceableHeader)
{
    const QString dir = sldtest::scratchDir("sldtool-bare-wmf");
    writeFile(dir + "/m.wmf", bareWmf());
    writeFile(dir + "/manifest.json", R"({"slides": [{"items": [{"type": "metafile", "file": "m.wmf"}]}]})");
    const ToolRun pack = sldtool({"pack", dir + "/manifest.json", "-o", dir + "/x.sld"});
    ASSERT_EQ(pack.exitCode, 0) << pack.err.toStdString();
    const QJsonObject item = infoJson(dir + "/x.sld")["parts"][1]["records"][0].toObject();
    EXPECT_EQ(item["format"].toString(), "wmf");
    // 1440 x 720 twips are 1 x 0.5 inches.
    EXPECT_EQ(item["width"].toInt(), 96);
    EXPECT_EQ(item["height"].toInt(), 48);
}

TEST(SldTool, InfoListsEveryClassWithItsFields)
{
    const QString dir = sldtest::scratchDir("sldtool-classes");
    writeFile(dir + "/p.png", png(7, 5));
    writeFile(dir + "/m.wmf", wmf());
    const QByteArray avi = QByteArray("RIFF\x10\0\0\0AVI ", 12) + QByteArray(16, 'v');
    writeFile(dir + "/c.avi", avi);
    writeFile(dir + "/r.rtf", "{\\rtf1 x}");
    writeFile(dir + "/manifest.json", R"({
      "frames": [{"name": "F", "rect": [1, 2, 3, 4], "font_size": 9, "code_page": 1250,
                  "units": ["horz_pixels", 8], "font_name": "Arial"}],
      "slides": [{"items": [
        {"type": "text", "text": "ą", "flags": ["align_right", 256], "frame": "F", "kept_parts": "ff040063006100"},
        {"type": "rtf", "file": "r.rtf"},
        {"type": "bitmap", "file": "p.png"},
        {"type": "metafile", "file": "m.wmf", "flags": "dfAlignTop"},
        {"type": "clip", "file": "c.avi", "flags": ["auto_play"]}
      ]}]})");
    const ToolRun pack = sldtool({"pack", dir + "/manifest.json", "-o", dir + "/x.sld"});
    ASSERT_EQ(pack.exitCode, 0) << pack.err.toStdString();
    const QJsonObject info = infoJson(dir + "/x.sld");
    const QJsonObject def = info["parts"][0]["records"][0].toObject();
    EXPECT_EQ(def["class"].toString(), "TDemoFrameDef");
    EXPECT_EQ(def["class_id"].toInt(), 6);
    EXPECT_EQ(def["name"].toString(), "F");
    EXPECT_EQ(def["rect"].toArray(), (QJsonArray{1, 2, 3, 4}));
    EXPECT_EQ(def["font_size"].toInt(), 9);
    EXPECT_EQ(def["code_page"].toInt(), 1250);
    EXPECT_EQ(def["units"].toInt(), 9);
    EXPECT_EQ(def["font_name"].toString(), "Arial");
    const QJsonArray items = info["parts"][1]["records"].toArray();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]["text"].toString(), QString::fromUtf8("ą"));
    EXPECT_EQ(items[0]["flags"].toInt(), 2 + 256);
    EXPECT_EQ(items[0]["frame"].toString(), "F");
    EXPECT_EQ(items[0]["kept_size"].toInt(), 7);
    EXPECT_EQ(items[1]["class"].toString(), "TDemoRTFText");
    EXPECT_EQ(items[1]["text"].toString(), "{\\rtf1 x}");
    EXPECT_EQ(items[1]["frame"].toString(), "GRAPHIC");
    EXPECT_EQ(items[2]["format"].toString(), "bmp");
    EXPECT_EQ(items[2]["width"].toInt(), 7);
    EXPECT_EQ(items[2]["height"].toInt(), 5);
    EXPECT_EQ(items[3]["format"].toString(), "wmf");
    EXPECT_EQ(items[3]["width"].toInt(), 96);
    EXPECT_EQ(items[3]["height"].toInt(), 48);
    EXPECT_EQ(items[3]["flags"].toInt(), 4);
    EXPECT_EQ(items[4]["class"].toString(), "TDemoAVI");
    EXPECT_EQ(items[4]["clip_size"].toInt(), avi.size());
    EXPECT_EQ(items[4]["flags"].toInt(), 128);
    // Every record's size is its stored header's.
    // header, flags, frame "F", text, kept part, end marker
    EXPECT_EQ(items[0]["size"].toInt(), 6 + 7 + 7 + 7 + 7 + 1);

    // Extract writes the kept part to a file of its own, as it is, which
    // packs back into the same records.
    ASSERT_EQ(sldtool({"extract", dir + "/x.sld", dir + "/out"}).exitCode, 0);
    const QJsonObject text =
        QJsonDocument::fromJson(readFile(dir + "/out/manifest.json"))["slides"][0]["items"][0].toObject();
    EXPECT_FALSE(text.contains("kept_parts"));
    EXPECT_EQ(text["kept_parts_file"].toString(), "slide001-00.parts");
    EXPECT_EQ(readFile(dir + "/out/slide001-00.parts"), QByteArray::fromHex("ff040063006100"));
    const ToolRun again = sldtool({"pack", dir + "/out/manifest.json", "-o", dir + "/y.sld"});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(decompressedParts(dir + "/y.sld"), decompressedParts(dir + "/x.sld"));
}

TEST(SldTool, HelpOnEveryCommand)
{
    for (const QString cmd : {"pack", "info", "extract", "bundle"}) {
        const ToolRun r = sldtool({cmd, "--help"});
        EXPECT_EQ(r.exitCode, 0) << cmd.toStdString();
        EXPECT_TRUE(r.out.startsWith("usage: sldtool " + cmd)) << r.out.toStdString();
    }
    const ToolRun all = sldtool({"--help"});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_TRUE(all.out.contains("bundle"));
}

struct InputCase {
    const char* name;
    QString manifest;   // written as manifest.json; empty: use the sample
    QString expected;   // part of the message on stderr
    friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
};

class SldToolBadManifest : public testing::TestWithParam<InputCase> {};

TEST_P(SldToolBadManifest, ExitsOneNamingTheEntry)
{
    const QString dir = sldtest::scratchDir(QString("sldtool-bad-") + GetParam().name);
    writeFile(dir + "/manifest.json", GetParam().manifest.toUtf8());
    writeFile(dir + "/broken.bmp", "BM not really");
    const ToolRun r = sldtool({"pack", dir + "/manifest.json", "-o", dir + "/x.sld"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(GetParam().expected)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir + "/x.sld"));
}

INSTANTIATE_TEST_SUITE_P(
    Bad, SldToolBadManifest,
    testing::Values(
        InputCase{"NotJson", "{\"slides\": [", "JSON error"},
        InputCase{"NoSlides", "{\"slides\": []}", "manifest slides"},
        InputCase{"UnknownType", R"({"slides": [[{"type": "movie", "text": "x"}]]})", "slides[0][0]: unknown type"},
        InputCase{"UnknownFlag", R"({"slides": [[{"type": "text", "text": "x", "flags": ["blink"]}]]})",
                  "unknown name \"blink\""},
        InputCase{"MissingFile", R"({"slides": [{"items": [{"type": "bitmap", "file": "nope.png"}]}]})",
                  "slides[0].items[0]: cannot read"},
        InputCase{"UndecodableBitmap", R"({"slides": [[{"type": "bitmap", "file": "broken.bmp"}]]})",
                  "Invalid bitmap"},
        InputCase{"ClipNotAvi", R"({"slides": [[{"type": "clip", "file": "broken.bmp"}]]})", "not an AVI"},
        InputCase{"UnknownKey", R"({"slides": [[{"type": "text", "txt": "x"}]]})", "unknown key \"txt\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SldTool, DamagedFileExitsOneWithThePlayersMessageAndWhere)
{
    const QString dir = sldtest::scratchDir("sldtool-damaged");
    ASSERT_EQ(sldtool({"pack", kSample, "-o", dir + "/good.sld"}).exitCode, 0);
    QByteArray bytes = readFile(dir + "/good.sld");
    // The last slide's stream loses its second half; the part table stays.
    const QJsonObject info = infoJson(dir + "/good.sld");
    const int lastPart = int(info["parts"].toArray().size()) - 1;
    const int lastOffset = info["parts"].toArray().last()["offset"].toInt();
    const int tableStart = int(bytes.size()) - 4 - 4 * (lastPart + 1);
    for (int i = lastOffset + 20; i < tableStart - 20; ++i)
        bytes[i] = char(0x55);
    writeFile(dir + "/bad.sld", bytes);
    for (const char* cmd : {"info", "extract"}) {
        QStringList args{cmd, dir + "/bad.sld"};
        if (QString(cmd) == "extract")
            args << dir + "/ex";
        const ToolRun r = sldtool(args);
        EXPECT_EQ(r.exitCode, 1) << cmd;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8("Niewłaściwy lub uszkodzony plik danych !"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString("part %1,").arg(lastPart))) << r.err.toStdString();
    }
    const ToolRun missing = sldtool({"info", dir + "/none.sld"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("cannot read"));
}

// A text record declaring the longest big part and holding one byte of it:
// info counts the part as the player keeps it, zeros for the missing bytes
// included; extract will not write two gigabytes of zeros into a manifest.
TEST(SldTool, ExtractFillsInAKeptPartOnlyUpTo64MB)
{
    const QString dir = sldtest::scratchDir("sldtool-kept-huge");
    sld::TPayloadWriter w;
    const std::vector<std::uint8_t> common = {0, 0};    // the terminator alone
    const std::vector<std::uint8_t> slide = {3, 0, 12, 0, 0, 0,             // class id 3, size 12
                                             0xAA, 0xFF, 0xFF, 0xFF, 0x7F,  // big part, kind 170, length 0x7FFFFFFF
                                             1,                             // one byte of it; the record ends
                                             0, 0};                         // terminator
    w.AddPart(common);
    w.AddPart(slide);
    ASSERT_TRUE(tooltest::writeBytes(dir + "/huge.sld", w.Build()));
    const QJsonObject info = infoJson(dir + "/huge.sld");
    EXPECT_EQ(info["parts"][1]["records"][0]["kept_size"].toDouble(), 5.0 + 0x7FFFFFFF);
    const ToolRun r = sldtool({"extract", dir + "/huge.sld", dir + "/out"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("slide001 record 0: its last kept part lacks 2147483646 bytes, more than extract "
                               "fills in with zeros (64 MB)"))
        << r.err.toStdString();
}

#ifdef STAMP_PROBE
TEST(SldTool, PlayerCarriesThePayloadAndStillRuns)
{
    const QString dir = sldtest::scratchDir("sldtool-player");
    const QString exe = dir + "/show";
    const ToolRun pack = sldtool({"pack", kSample, "-o", exe, "--player", STAMP_PROBE});
    ASSERT_EQ(pack.exitCode, 0) << pack.err.toStdString();
    const qint64 probeSize = QFile(STAMP_PROBE).size();
    const QJsonObject info = infoJson(exe);
    EXPECT_EQ(info["payload_offset"].toInteger(), probeSize);
    EXPECT_EQ(info["payload_size"].toInteger(), QFile(exe).size() - probeSize);

    QProcess run;
    run.start(exe, {});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 0);
    const QString said = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(said.contains(QString("payload=%1 bytes SLD2.0").arg(info["payload_size"].toInteger())))
        << said.toStdString();

    // Bundling from the executable (and from a bare payload) copies the
    // payload bytes unchanged; bundling a bundle replaces its payload.
    ASSERT_EQ(sldtool({"bundle", exe, "-o", dir + "/again", "--player", exe}).exitCode, 0);
    const QByteArray payload = readFile(exe).mid(probeSize);
    EXPECT_EQ(readFile(dir + "/again").mid(probeSize), payload);
    EXPECT_EQ(readFile(dir + "/again").size(), readFile(exe).size());
    ASSERT_EQ(sldtool({"pack", kSample, "-o", dir + "/bare.sld"}).exitCode, 0);
    ASSERT_EQ(sldtool({"bundle", dir + "/bare.sld", "-o", dir + "/fromBare", "--player", STAMP_PROBE}).exitCode, 0);
    EXPECT_EQ(readFile(dir + "/fromBare"), readFile(exe));
    EXPECT_TRUE(QFile(dir + "/fromBare").permissions() & QFileDevice::ExeOwner);
}
#endif

TEST(SldTool, BundleTakesThePayloadOfAWindowsExecutable)
{
    const QString dir = sldtest::scratchDir("sldtool-pe");
    ASSERT_EQ(sldtool({"pack", kSample, "-o", dir + "/bare.sld"}).exitCode, 0);
    const QByteArray payload = readFile(dir + "/bare.sld");
    // A 32-bit Windows executable as stored presentations are: "MZ", its
    // DOS stub with the payload offset in its last four bytes (252), the PE
    // header at 256, sections, then the payload.
    QByteArray pe = QByteArray("MZ") + QByteArray(1022, '\x11');
    pe.replace(256, 4, QByteArray("PE\0\0", 4));
    const quint32 at = quint32(pe.size());
    for (int i = 0; i < 4; ++i)
        pe[252 + i] = char((at >> (8 * i)) & 0xFF);
    writeFile(dir + "/old.exe", pe + payload);
    // Any file whose bytes 252-255 are free stands in for the player here.
    writeFile(dir + "/player", QByteArray(300, '\0'));
    const ToolRun r = sldtool({"bundle", dir + "/old.exe", "-o", dir + "/new", "--player", dir + "/player"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray out = readFile(dir + "/new");
    EXPECT_EQ(out.mid(300), payload);
    EXPECT_EQ(out.mid(252, 4), QByteArray("\x2c\x01\0\0", 4));  // 300
    // A damaged source is refused before anything is written.
    writeFile(dir + "/cut.exe", (pe + payload).left(pe.size() + 40));
    const ToolRun bad = sldtool({"bundle", dir + "/cut.exe", "-o", dir + "/none", "--player", dir + "/player"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains(QString::fromUtf8("Niewłaściwy lub uszkodzony plik danych !")));
    EXPECT_FALSE(QFile::exists(dir + "/none"));
}

TEST(SldTool, PlayerWhoseWordIsInUseIsRefused)
{
    const QString dir = sldtest::scratchDir("sldtool-unstamped");
    writeFile(dir + "/plain", QByteArray(400, '\x7F'));
    const ToolRun r = sldtool({"pack", kSample, "-o", dir + "/x", "--player", dir + "/plain"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("252-255 are in use")) << r.err.toStdString();
}

TEST(SldTool, BundleUsesThePlayerBesideIt)
{
    const QString dir = sldtest::scratchDir("sldtool-defaultplayer");
    ASSERT_EQ(sldtool({"pack", kSample, "-o", dir + "/bare.sld"}).exitCode, 0);
    // A copy of the tool with no player beside it says what is missing.
    const QString lonely = dir + "/alone/sldtool";
    ASSERT_TRUE(QDir().mkpath(dir + "/alone"));
    ASSERT_TRUE(QFile::copy(kTool, lonely));
    QProcess p;
    p.start(lonely, {"bundle", dir + "/bare.sld", "-o", dir + "/x"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("alone/sldplay does not exist"));
    // The built player beside the built tool is taken without --player.
    const QString player = SLD_BINARY_DIR "/bin/sldplay";
    if (!QFile::exists(player))
        GTEST_SKIP() << "no sldplay built";
    const ToolRun r = sldtool({"bundle", dir + "/bare.sld", "-o", dir + "/show"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray show = readFile(dir + "/show");
    const QByteArray plain = readFile(player);
    EXPECT_EQ(show.size(), plain.size() + readFile(dir + "/bare.sld").size());
    EXPECT_EQ(show.left(252), plain.left(252));
    EXPECT_EQ(show.mid(plain.size()), readFile(dir + "/bare.sld"));
}

} // namespace
