// What a manifest or a folder from someone else can make sldtool touch:
// extract never writes through or over a symbolic link in its folder, and
// pack reads only regular files inside the manifest's folder unless told
// --allow-outside.
#include "../ToolTestSupport.h"
#include "ImageCompare.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kTool = SLD_BINARY_DIR "/bin/sldtool";
const QString kSample = SLD_SOURCE_DIR "/samples/sample/manifest.json";

// A FIFO that pack waited on would block; this is far longer than a refusal takes.
constexpr int kTimeoutMs = 20000;

tooltest::ToolRun sldtool(const QStringList& args) { return tooltest::runProgram(kTool, args, kTimeoutMs); }

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string local(const QString& s) { return QFile::encodeName(s).toStdString(); }

struct LinkCase {
    const char* name;
    const char* linkName;  // the name extract is about to write
    bool targetExists;
    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

class ExtractIntoLink : public testing::TestWithParam<LinkCase> {};

TEST_P(ExtractIntoLink, IsRefusedAndTheTargetStaysAsItWas)
{
    const LinkCase& c = GetParam();
    const QString dir = sldtest::scratchDir(QString("sldtool-extract-link-") + c.name);
    const QString show = dir + "/show.sld";
    ASSERT_EQ(sldtool({"pack", kSample, "-o", show}).exitCode, 0);
    const QString out = dir + "/out";
    const QString victim = dir + "/victim";
    ASSERT_TRUE(QDir().mkpath(out));
    if (c.targetExists) {
        ASSERT_TRUE(writeFile(victim, "the victim's own words"));
    }
    ASSERT_EQ(::symlink(local(victim).c_str(), local(out + "/" + c.linkName).c_str()), 0);

    const tooltest::ToolRun r = sldtool({"extract", show, out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(out + "/" + c.linkName + ": it is a symbolic link")) << r.err.toStdString();
    if (c.targetExists)
        EXPECT_EQ(readFile(victim), "the victim's own words");
    else
        EXPECT_FALSE(QFile::exists(victim)) << "the link's target was created";
    struct stat st {};
    ASSERT_EQ(::lstat(local(out + "/" + c.linkName).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractIntoLink,
    testing::Values(LinkCase{"ManifestToAFile", "manifest.json", true},
                    // The common part's first record, the title, is a text.
                    LinkCase{"ItemFileToAFile", "common-00.txt", true},
                    LinkCase{"ItemFileDangling", "common-00.txt", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The file one text item names, and what pack says of it.
struct PackCase {
    const char* name;
    const char* file;              // as the manifest names it; see the setup below
    const char* reason;            // part of the refusal on stderr
    bool refusedWithAllowOutside;  // the regular-file rule holds even then
    friend void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }
};

class PackRefuses : public testing::TestWithParam<PackCase> {};

TEST_P(PackRefuses, SayingWhyAndLiftedOnlyForTheFolderRule)
{
    const PackCase& c = GetParam();
    // root/secret            a file outside the manifest's folder
    // root/show/manifest.json
    // root/show/out-link     a link to root/secret
    // root/show/fifo         a FIFO nobody writes to
    const QString root = sldtest::scratchDir(QString("sldtool-pack-refuses-") + c.name);
    const QString folder = root + "/show";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(root + "/secret", "-----BEGIN OPENSSH PRIVATE KEY-----"));
    ASSERT_EQ(::symlink(local(root + "/secret").c_str(), local(folder + "/out-link").c_str()), 0);
    ASSERT_EQ(::mkfifo(local(folder + "/fifo").c_str(), 0600), 0);
    const QString file = QString(c.file).replace("ROOT", root);
    const QJsonObject manifest{
        {"slides", QJsonArray{QJsonObject{{"items", QJsonArray{QJsonObject{{"type", "text"}, {"file", file}}}}}}}};
    ASSERT_TRUE(writeFile(folder + "/manifest.json", QJsonDocument(manifest).toJson()));

    const tooltest::ToolRun r = sldtool({"pack", folder + "/manifest.json", "-o", root + "/x.sld"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("slides[0].items[0]")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(root + "/x.sld"));

    const tooltest::ToolRun lifted =
        sldtool({"pack", folder + "/manifest.json", "--allow-outside", "-o", root + "/y.sld"});
    if (c.refusedWithAllowOutside) {
        EXPECT_EQ(lifted.exitCode, 1) << lifted.err.toStdString();
        EXPECT_TRUE(lifted.err.contains(c.reason)) << lifted.err.toStdString();
    } else {
        EXPECT_EQ(lifted.exitCode, 0) << lifted.err.toStdString();
        EXPECT_TRUE(readFile(root + "/y.sld").size() > 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackRefuses,
    testing::Values(
        PackCase{"AbsolutePathOutside", "ROOT/secret", "lies outside the manifest's folder", false},
        PackCase{"DotDotOutside", "../secret", "lies outside the manifest's folder", false},
        PackCase{"LinkOutOfTheFolder", "out-link", "once links are resolved", false},
        PackCase{"DevZero", "/dev/zero", "it is a character device, and only regular files are read", true},
        PackCase{"Fifo", "fifo", "it is a FIFO, and only regular files are read", true},
        PackCase{"Directory", ".", "it is a directory", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A file larger than a record can hold is refused before it is read (the
// file is sparse: nothing of it is on disk, nor would be in memory).
TEST(PackRefuses, AFileLargerThanARecordHolds)
{
    const QString folder = sldtest::scratchDir("sldtool-pack-too-large");
    QFile big(folder + "/big.avi");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.write("RIFF\0\0\0\0AVI ", 12) == 12);
    ASSERT_TRUE(big.resize(qint64(0x7FFFFFFF)));
    big.close();
    const QJsonObject manifest{{"slides", QJsonArray{QJsonObject{
                                              {"items", QJsonArray{QJsonObject{{"type", "clip"}, {"file", "big.avi"}}}}}}}};
    ASSERT_TRUE(writeFile(folder + "/manifest.json", QJsonDocument(manifest).toJson()));
    const tooltest::ToolRun r = sldtool({"pack", folder + "/manifest.json", "-o", folder + "/x.sld"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("it is 2147483647 bytes, more than the 2147418111 that a record can hold"))
        << r.err.toStdString();
    QFile::remove(folder + "/big.avi");
}

} // namespace
