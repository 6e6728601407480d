// A temporary file system too small for a slide's clip (a tiny tmpfs, or
// the file size limit where no tmpfs can be mounted): writing the clip
// file fails on the full disk, which is a slide that fails to decode. The
// player reports it with message 100, shows what it could compose (the
// background and the common items), removes the half-written file, and the
// show goes on: the next slide is shown as sldtool renders it, and a later
// slide's small clip fits again, is written and opened. A first slide whose clip
// does not fit is a start-up failure: message 100, and the player ends.
// Each runs on a bare X server and under openbox: the message stands over
// the player window, with the keyboard in it, either way.
#include "ImageCompare.h"
#include "XvfbShow.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace faults;

constexpr int kTmpfsKb = 256;

// Slide 1: a text and a picture; slide 2: a text and the clip `clip2`;
// slide 3: a text and another picture; slide 4: a text and the clip
// `clip4`; slide 5: nothing but the background and the common note, which is
// what a slide that failed to decode leaves on show.
QString MakeShow(const QString& dir, const QString& clip2, const QString& clip4, QString* error)
{
    const auto text = [](const char* t) { return QJsonObject{{"type", "text"}, {"text", t}}; };
    const auto bitmap = [&](const char* name, QRgb colour) {
        return QJsonObject{{"type", "bitmap"},
                           {"file", WriteBitmap(dir, name, {200, 120}, colour)}};
    };
    const auto clip = [](const QString& file) { return QJsonObject{{"type", "clip"}, {"file", file}}; };
    const QJsonObject manifest{
        {"title", "Pełny dysk"},
        {"background", WriteBitmap(dir, "background.bmp", {16, 16}, 0xffd8e8d0)},
        {"frames", QJsonArray{
             QJsonObject{{"name", "TEXT"}, {"rect", QJsonArray{5000, 5000, 95000, 45000}},
                         {"font_size", 28}, {"font_name", "Arial"}, {"code_page", 1250}},
             QJsonObject{{"name", "GRAPHIC"}, {"rect", QJsonArray{10000, 50000, 90000, 95000}}},
             QJsonObject{{"name", "NOTE"}, {"rect", QJsonArray{60000, 1000, 99000, 5000}},
                         {"font_size", 12}, {"code_page", 1250}}}},
        {"common", QJsonArray{QJsonObject{{"type", "text"}, {"frame", "NOTE"},
                                          {"text", "wspólna notka"}}}},
        {"slides", QJsonArray{
             QJsonObject{{"items", QJsonArray{text("Pierwszy"), bitmap("red.bmp", 0xffc00000)}}},
             QJsonObject{{"items", QJsonArray{text("Film"), clip(clip2)}}},
             QJsonObject{{"items", QJsonArray{text("Trzeci"), bitmap("blue.bmp", 0xff0000c0)}}},
             QJsonObject{{"items", QJsonArray{text("Mały film"), clip(clip4)}}},
             QJsonObject{{"items", QJsonArray{}}}}}};
    return PackShow(dir, manifest, "show", error);
}

// Slide 2 could not be decoded: while the message stood, the player had two
// windows, the message over what the player could compose: the background
// and the common items (sldtool's rendering of slide 5); once answered, one,
// showing just that. Slide 3, after Next, shows as sldtool renders it.
void ExpectReportedAndShowGoesOn(const QString& dir, const QString& show)
{
    EXPECT_EQ(ReadText(dir + "/windows-2"), "2") << "no message for the clip that cannot be written";
    EXPECT_EQ(ReadText(dir + "/open-2"), "0") << "a clip file is open on the failed slide";
    EXPECT_EQ(ReadText(dir + "/windows-2-answered"), "1") << "the message did not close";
    ExpectDialogOverPlayer(ReadWindows(dir, "message"), QImage(dir + "/message.png"),
                           Render(show, 5, dir + "/expected-5.png"), "Błąd", false);
    for (const auto& [shot, slide] : {std::pair{2, 5}, std::pair{3, 3}}) {
        const QImage actual(dir + QString("/slide-%1.png").arg(shot));
        const QImage expected = Render(show, slide, dir + QString("/expected-%1.png").arg(slide));
        ASSERT_EQ(actual.size(), QSize(kWidth, kHeight)) << "slide " << shot;
        ASSERT_EQ(expected.size(), QSize(kWidth, kHeight)) << "slide " << slide;
        EXPECT_TRUE(sldtest::imagesMatch(WithoutButtons(actual), WithoutButtons(expected), {0, 0},
                                         QString("%1-slide-%2").arg(QFileInfo(dir).fileName()).arg(shot)));
    }
}

// Slide 2 fails, its message is answered with Enter, Next shows slide 3.
const char* const kFailedSlideSteps = R"SH(
start
next
sleep 2
windows >"$out/windows-2"
openclips >"$out/open-2"
listtmp during-2
shot message
props message
key Return
settle
windows >"$out/windows-2-answered"
shot slide-2
next
settle
shot slide-3
)SH";

class FullTemp : public testing::TestWithParam<TDesktop> {
protected:
    // The tools this run needs beyond the harness's own, and its scratch folder.
    QStringList Tools(QStringList extra) const
    {
        if (GetParam() == TDesktop::Openbox)
            extra << "openbox";
        return extra;
    }
    QString ScratchDir(const char* name) const
    {
        return sldtest::scratchDir(QString("%1-%2").arg(name, DesktopName(GetParam())));
    }
    TXServer Server() const { return TXServer{GetParam()}; }
};

TEST_P(FullTemp, ClipThatDoesNotFitIsReportedAndTheShowGoesOn)
{
    if (const QString tool = MissingTool(Tools({"ffmpeg"})); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = ScratchDir("faults-full-temp");
    const TTempLimit limit = SmallTemp(dir, kTmpfsKb);
    RecordProperty("temp_limit", limit.Name());

    const QString big = MakeClip(dir, "big.avi", {640, 480}, 4, 2);
    ASSERT_FALSE(big.isEmpty()) << "ffmpeg could not make the clip";
    const QString small = sldtest::sourcePath("samples/sample/clip.avi");
    // The big clip cannot fit however the file system counts; the small one
    // fits easily once the big one's remains are gone (on the tmpfs; under
    // the file size limit each file counts alone).
    ASSERT_GT(QFileInfo(big).size(), 4 * kTmpfsKb * 1024);
    ASSERT_LT(QFileInfo(small).size(), kTmpfsKb * 1024 / 4);
    QString error;
    const QString show = MakeShow(dir, big, small, &error);
    ASSERT_FALSE(show.isEmpty()) << error.toStdString();

    // Then Next shows slide 4 with the small clip, and End ends the show.
    const TRun run = RunOnXvfb(dir, show, QString(kFailedSlideSteps) + QString(R"SH(
next
sleep 2
windows >"$out/windows-4"
openclips >"$out/open-4"
listtmp during-4
cmp -s "$TMPDIR"/sldplay-*/'DEMOTMP_$!$.AVI' %1 && echo same >"$out/clip-4"
endbutton
finish 20
listtmp after
)SH").arg("'" + small + "'"),
                               limit, Server());
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    // No half-written clip is left in the private directory.
    EXPECT_TRUE(IsPrivateDirWith(Listing(dir, "during-2"), {}))
        << Listing(dir, "during-2").join(", ").toStdString();
    ExpectReportedAndShowGoesOn(dir, show);
    EXPECT_EQ(ReadText(dir + "/windows-4"), "1") << "the small clip's slide gave a message";
    EXPECT_EQ(ReadText(dir + "/clip-4"), "same") << "the small clip was not written";
    EXPECT_EQ(ReadText(dir + "/open-4"), "1") << "the small clip was not opened";

    EXPECT_EQ(ReadText(dir + "/status"), "0");
    EXPECT_EQ(Listing(dir, "after"), QStringList()) << "left in TMPDIR";
}

// A temporary directory that cannot hold the private directory (TMPDIR
// names a plain file): no clip file can be created at all, which the player
// treats like the full disk.
TEST_P(FullTemp, TemporaryDirectoryThatIsNoDirectoryIsReportedAndTheShowGoesOn)
{
    if (const QString tool = MissingTool(Tools({})); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = ScratchDir("faults-no-temp-dir");
    const QString clip = sldtest::sourcePath("samples/sample/clip.avi");
    QString error;
    const QString show = MakeShow(dir, clip, clip, &error);
    ASSERT_FALSE(show.isEmpty()) << error.toStdString();

    const TRun run = RunOnXvfb(dir, show, QString(R"SH(
export TMPDIR="$out/not-a-directory"
echo plain >"$TMPDIR"
)SH") + kFailedSlideSteps + R"SH(
endbutton
finish 20
cat "$TMPDIR" >"$out/plain"
)SH",
                               {}, Server());
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    ExpectReportedAndShowGoesOn(dir, show);
    EXPECT_EQ(ReadText(dir + "/status"), "0");
    EXPECT_EQ(ReadText(dir + "/plain"), "plain") << "the file named by TMPDIR was touched";
}

// The first slide's clip does not fit: a start-up failure, reported with
// message 100, after which the player ends; the private directory goes too.
TEST_P(FullTemp, FirstSlideClipThatDoesNotFitEndsThePlayerAndLeavesNothing)
{
    if (const QString tool = MissingTool(Tools({"ffmpeg"})); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = ScratchDir("faults-full-temp-first");
    const TTempLimit limit = SmallTemp(dir, kTmpfsKb);
    RecordProperty("temp_limit", limit.Name());
    const QString big = MakeClip(dir, "big.avi", {640, 480}, 4, 2);
    ASSERT_FALSE(big.isEmpty()) << "ffmpeg could not make the clip";
    ASSERT_GT(QFileInfo(big).size(), 4 * kTmpfsKb * 1024);
    const QJsonObject manifest{
        {"slides", QJsonArray{
             QJsonObject{{"items", QJsonArray{QJsonObject{{"type", "clip"}, {"file", big}}}}},
             QJsonObject{{"items", QJsonArray{QJsonObject{{"type", "text"}, {"text", "Dwa"}}}}}}}};
    QString error;
    const QString show = PackShow(dir, manifest, "show", &error);
    ASSERT_FALSE(show.isEmpty()) << error.toStdString();

    // Then sldtool check meets the same full disk.
    const TRun run = RunOnXvfb(dir, show, QString(R"SH(
start
windows >"$out/windows"
shot message
props message
key Return
finish 20
listtmp after
if [ "$player_fsize_kb" -gt 0 ]; then
  (ulimit -f "$player_fsize_kb"; trap '' XFSZ; exec %1 check "$show") >"$out/check.out" 2>"$out/check.err"
else
  %1 check "$show" >"$out/check.out" 2>"$out/check.err"
fi
echo $? >"$out/check-status"
)SH").arg(Bin("sldtool")),
                               limit, Server());
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    EXPECT_EQ(ReadText(dir + "/windows"), "2") << "no message over the window";
    // Behind the message the window is empty and white, its buttons too.
    QImage white(kWidth, kHeight, QImage::Format_RGB32);
    white.fill(Qt::white);
    ExpectDialogOverPlayer(ReadWindows(dir, "message"), QImage(dir + "/message.png"), white, "Błąd",
                           true);
    EXPECT_EQ(ReadText(dir + "/status"), "1");
    EXPECT_EQ(Listing(dir, "after"), QStringList()) << "left in TMPDIR";

    // The player shows message 100 alone; its stderr, and sldtool check's
    // report and stderr, say what happened in words of their own.
    const QString reason = limit.Kind == TTempLimit::Tmpfs ? "No space left on device" : "File too large";
    const QRegularExpression words("The clip cannot be written to \\S*/sldplay-\\w{6}/DEMOTMP_\\$!\\$\\.AVI\\W.*" +
                                   QRegularExpression::escape(reason));
    EXPECT_TRUE(words.match(ReadText(dir + "/player.log")).hasMatch()) << ReadText(dir + "/player.log").toStdString();
    EXPECT_TRUE(words.match(ReadText(dir + "/check.err")).hasMatch()) << ReadText(dir + "/check.err").toStdString();
    const QString report = ReadText(dir + "/check.out");
    EXPECT_TRUE(report.contains(QRegularExpression("part 1 \\(slide 1\\), record 0 \\(TDemoAVI\\) at decompressed "
                                                   "offset 0: " + words.pattern())))
        << report.toStdString();
    EXPECT_EQ(ReadText(dir + "/check-status"), "1");
}

INSTANTIATE_TEST_SUITE_P(Faults, FullTemp, testing::ValuesIn(kDesktops),
                         [](const testing::TestParamInfo<TDesktop>& i) {
                             return std::string(DesktopName(i.param));
                         });

} // namespace
