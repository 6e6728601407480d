// The clip's private temporary directory (<TMPDIR>/sldplay-XXXXXX/) is gone
// however the player ends: the End button, its accelerator Alt+K, SIGTERM,
// SIGINT and SIGHUP, with a clip waiting and with a clip playing. Each run
// first sees the directory holding the clip file, so a player that never
// made it cannot pass.
#include "ImageCompare.h"
#include "XvfbShow.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace faults;

const QString kClipName = QStringLiteral("DEMOTMP_$!$.AVI");

// GRAPHIC: the lower half of the screen, where the clips are placed.
const QRect kGraphicFrame(128, 512, 1024, 460);  // 10 %..90 % across, 50 %..95 % down

struct TShow {
    QString path;
    QString waitingClip;  // slide 1's clip
    QString error;
};

// Slide 1: a text and a clip that waits for Next (the sample's 64 x 48
// MJPEG clip of 2 s); slide 2, the last: a text and a clip of 8 s that
// starts by itself.
TShow MakeShow(const QString& dir)
{
    TShow s;
    s.waitingClip = sldtest::sourcePath("samples/sample/clip.avi");
    const QString playing = MakeClip(dir, "playing.avi", {320, 240}, 8, 5);
    if (playing.isEmpty()) {
        s.error = "ffmpeg could not make the clip";
        return s;
    }
    const auto text = [](const char* t) {
        return QJsonObject{{"type", "text"}, {"text", t}};
    };
    const QJsonObject manifest{
        {"title", "Porządki"},
        {"frames", QJsonArray{
             QJsonObject{{"name", "TEXT"}, {"rect", QJsonArray{5000, 5000, 95000, 45000}},
                         {"font_size", 28}, {"font_name", "Arial"}, {"code_page", 1250}},
             QJsonObject{{"name", "GRAPHIC"}, {"rect", QJsonArray{10000, 50000, 90000, 95000}}}}},
        {"slides", QJsonArray{
             QJsonObject{{"items", QJsonArray{text("Film czeka"),
                                              QJsonObject{{"type", "clip"}, {"file", s.waitingClip}}}}},
             QJsonObject{{"items", QJsonArray{text("Film gra"),
                                              QJsonObject{{"type", "clip"}, {"file", playing},
                                                          {"flags", QJsonArray{"auto_play"}}}}}}}}};
    s.path = PackShow(dir, manifest, "show", &s.error);
    return s;
}

struct TEndCase {
    const char* name;
    const char* action;  // shell steps that end the player
    const char* status;  // what `wait` gives: the exit code, or 128 + signal
};

void PrintTo(const TEndCase& c, std::ostream* os) { *os << c.name; }

class PrivateDirGone : public testing::TestWithParam<TEndCase> {};

TEST_P(PrivateDirGone, AfterTheShowEndsWithAClipWaiting)
{
    const TEndCase& c = GetParam();
    if (const QString tool = MissingTool({"ffmpeg"}); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir(QString("faults-waiting-%1").arg(c.name));
    const TShow show = MakeShow(dir);
    ASSERT_FALSE(show.path.isEmpty()) << show.error.toStdString();

    const TRun run = RunOnXvfb(dir, show.path, QString(R"SH(
start
listtmp before
cmp -s "$TMPDIR"/sldplay-*/'DEMOTMP_$!$.AVI' %1 && echo same >"$out/clip"
%2
finish 20
listtmp after
)SH").arg("'" + show.waitingClip + "'", c.action));
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    EXPECT_TRUE(IsPrivateDirWith(Listing(dir, "before"), {kClipName}))
        << Listing(dir, "before").join(", ").toStdString();
    EXPECT_EQ(ReadText(dir + "/clip"), "same") << "the clip file holds the slide's clip";
    EXPECT_EQ(ReadText(dir + "/status").toStdString(), c.status);
    EXPECT_EQ(Listing(dir, "after"), QStringList()) << "left in TMPDIR";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PrivateDirGone,
    testing::Values(TEndCase{"EndButton", "endbutton", "0"},
                    TEndCase{"AltK", "key alt+k", "0"},
                    TEndCase{"Sigterm", "kill -TERM \"$pid\"", "143"},
                    TEndCase{"Sigint", "kill -INT \"$pid\"", "130"},
                    // A closed terminal or an ended session.
                    TEndCase{"Sighup", "kill -HUP \"$pid\"", "129"}),
    [](const testing::TestParamInfo<TEndCase>& i) { return std::string(i.param.name); });

class PrivateDirGoneWhilePlaying : public testing::TestWithParam<TEndCase> {};

TEST_P(PrivateDirGoneWhilePlaying, AfterTheShowEndsWithAClipPlaying)
{
    const TEndCase& c = GetParam();
    if (const QString tool = MissingTool({"ffmpeg"}); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir(QString("faults-playing-%1").arg(c.name));
    const TShow show = MakeShow(dir);
    ASSERT_FALSE(show.path.isEmpty()) << show.error.toStdString();

    // The End key shows the last slide, whose clip starts by itself.
    const TRun run = RunOnXvfb(dir, show.path, QString(R"SH(
start
key End
sleep 1.5
openclips >"$out/open"
listtmp before
shot playing-1
sleep 0.6
shot playing-2
%1
finish 20
listtmp after
)SH").arg(c.action));
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    // The clip plays: the player has its file open and the picture moves.
    EXPECT_GE(ReadText(dir + "/open").toInt(), 1) << "the clip file is not open";
    const QImage a(dir + "/playing-1.png"), b(dir + "/playing-2.png");
    ASSERT_EQ(a.size(), QSize(kWidth, kHeight));
    ASSERT_EQ(b.size(), QSize(kWidth, kHeight));
    EXPECT_NE(a.copy(kGraphicFrame), b.copy(kGraphicFrame)) << "the clip's picture stands still";
    EXPECT_TRUE(IsPrivateDirWith(Listing(dir, "before"), {kClipName}))
        << Listing(dir, "before").join(", ").toStdString();

    EXPECT_EQ(ReadText(dir + "/status").toStdString(), c.status);
    EXPECT_EQ(Listing(dir, "after"), QStringList()) << "left in TMPDIR";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PrivateDirGoneWhilePlaying,
    testing::Values(TEndCase{"EndButton", "endbutton", "0"},
                    TEndCase{"Sigterm", "kill -TERM \"$pid\"", "143"}),
    [](const testing::TestParamInfo<TEndCase>& i) { return std::string(i.param.name); });

// Another user who may write to the temporary directory renames the private
// directory during the show and puts a link to a directory of theirs in its
// place. The last slide's clip still goes into the directory the player
// made (now "moved"), plays from there, and nothing is written to, or
// removed from, theirs; the player empties its own directory at the end.
TEST(PrivateDirRenamedDuringTheShow, NothingIsWrittenOutsideIt)
{
    if (const QString tool = MissingTool({"ffmpeg"}); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir("faults-private-dir-renamed");
    const TShow show = MakeShow(dir);
    ASSERT_FALSE(show.path.isEmpty()) << show.error.toStdString();

    const TRun run = RunOnXvfb(dir, show.path, QString(R"SH(
start
made=$(ls -d "$TMPDIR"/sldplay-*)
rm -rf "$out/outside"; mkdir "$out/outside"
mv "$made" "$TMPDIR/moved"
ln -s "$out/outside" "$made"
key End
sleep 1.5
openclips >"$out/open"
listtmp during
ls -A "$out/outside" >"$out/outside-during.lst"
cmp -s "$TMPDIR/moved/DEMOTMP_\$!\$.AVI" %1 && echo same >"$out/clip"
endbutton
finish 20
listtmp after
ls -A "$out/outside" >"$out/outside-after.lst"
)SH").arg("'" + dir + "/playing.avi'"));
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    EXPECT_GE(ReadText(dir + "/open").toInt(), 1) << "the clip file is not open";
    EXPECT_TRUE(Listing(dir, "during").contains("./moved/" + kClipName))
        << Listing(dir, "during").join(", ").toStdString();
    EXPECT_EQ(ReadText(dir + "/clip"), "same") << "the clip written is not the slide's";
    EXPECT_EQ(ReadText(dir + "/outside-during.lst"), "") << "written through the link";
    EXPECT_EQ(ReadText(dir + "/status"), "0");
    // The renamed directory stays where it was taken, emptied; the link is
    // not the player's to remove.
    const QStringList after = Listing(dir, "after");
    ASSERT_EQ(after.size(), 2) << after.join(", ").toStdString();
    EXPECT_EQ(after[0], "./moved");
    EXPECT_TRUE(after[1].startsWith("./sldplay-")) << after[1].toStdString();
    EXPECT_EQ(ReadText(dir + "/outside-after.lst"), "");
}

} // namespace
