// The media player on real clips made by ffmpeg at test time: opening and the
// display rectangle, stepping with the pictures compared against ffmpeg's own
// decoding, playback with its notification, close during playback, and the
// files that must not open.
#include "platform/media/MediaPlayer.h"

#include "ImageCompare.h"
#include "TestClips.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

using namespace sld;
using sldtest::HeldOpen;
using sldtest::MakeClip;
using sldtest::FrameShownAt;
using sldtest::VideoLength;

namespace {

// Generous: these are waits for playback of a 2 s clip, not timing checks.
constexpr int kPlaybackTimeoutMs = 20000;
const QSize kPanel(200, 150);   // larger than the 160 x 120 clips
const sldtest::ImageTolerance kDecodeTolerance{12, 0.01};   // conversion rounding only

// A white panel like the player window's PnlAVI.
std::unique_ptr<QWidget> MakePanel()
{
    auto panel = std::make_unique<QWidget>();
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    panel->setGeometry(QRect(QPoint(0, 0), kPanel));
    panel->show();
    return panel;
}

QImage Grab(QWidget& panel)
{
    return panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the panel should show: the clip's picture at natural size at (0, 0),
// white beyond it.
QImage OnPanel(const QImage& frame)
{
    QImage expected(kPanel, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter(&expected).drawImage(0, 0, frame);
    return expected;
}

QImage WhitePanel()
{
    return OnPanel(QImage());
}

bool RectIs(const TDisplayRect& r, int left, int top, int right, int bottom)
{
    return r.Left == left && r.Top == top && r.Right == right && r.Bottom == bottom;
}

// Records how each notification arrived: on which thread, inside which of our
// own calls, and what the player's mode was when it was handled.
struct TNotifyProbe {
    explicit TNotifyProbe(TMediaPlayer& player)
    {
        QObject::connect(&player, &TMediaPlayer::OnNotify, [this, &player] {
            onUiThread.push_back(QThread::currentThread() == qApp->thread());
            duringCall.push_back(inCall);
            modes.push_back(player.Mode());
        });
    }
    std::vector<bool> onUiThread;
    std::vector<bool> duringCall;
    std::vector<TMPModes> modes;
    bool inCall = false;   // set around calls that must not notify directly
};

class MediaPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        QString name = QString(info->test_suite_name()) + "_" + info->name();
        name.replace('/', '_');
        m_dir = sldtest::scratchDir("media_" + name);
    }
    QString Path(const QString& file) const { return m_dir + "/" + file; }
    QString m_dir;
};

// ---------------------------------------------------------------------------

TEST_F(MediaPlayerTest, BeforeOpenTheModeIsNotReadyAndCommandsRaise)
{
    TMediaPlayer player;
    TNotifyProbe probe(player);
    EXPECT_EQ(player.Mode(), mpNotReady);
    EXPECT_TRUE(RectIs(player.DisplayRect(), 0, 0, 0, 0));
    EXPECT_THROW(player.Step(), MediaError);
    EXPECT_THROW(player.Back(), MediaError);
    player.SetNotify(true);
    EXPECT_THROW(player.Play(), MediaError);
    EXPECT_FALSE(player.Notify()) << "a failed command still uses up the request to be told";
    player.SetNotify(true);
    EXPECT_NO_THROW(player.Close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(probe.modes.empty()) << "closing with nothing open does nothing";
}

// ---------------------------------------------------------------------------
// Every codec of the clips of that era that ffmpeg can also write.

struct TCodecRow {
    const char* name;
    QStringList video;   // ffmpeg encoder arguments
    QStringList audio;   // empty: no sound
};

void PrintTo(const TCodecRow& row, std::ostream* os)
{
    *os << row.name;
}

class MediaPlayerCodecs : public MediaPlayerTest, public testing::WithParamInterface<TCodecRow> {};

TEST_P(MediaPlayerCodecs, OpenGivesNaturalRectAndStepBackShowTheirPictures)
{
    const QString clip = Path("clip.avi");
    ASSERT_TRUE(MakeClip(clip, GetParam().video, GetParam().audio));
    const double length = VideoLength(clip);
    ASSERT_GT(length, 1.9);
    const QImage first = FrameShownAt(clip, 0, m_dir);
    const QImage stepped = FrameShownAt(clip, length / 10, m_dir);   // the player's step
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(stepped.isNull());

    auto panel = MakePanel();
    TMediaPlayer player;
    // As the window opens a clip: no display while opening, the panel after.
    player.SetDisplay(nullptr);
    player.SetFileName(clip.toStdString());
    ASSERT_NO_THROW(player.Open());
    player.SetDisplay(panel.get());
    EXPECT_EQ(player.Mode(), mpStopped);
    EXPECT_TRUE(RectIs(player.DisplayRect(), 0, 0, 160, 120));
    EXPECT_TRUE(sldtest::imagesMatch(Grab(*panel), WhitePanel(), {0, 0}, QString("open_%1").arg(GetParam().name)))
        << "an opened clip shows nothing yet";

    player.Step();
    EXPECT_TRUE(sldtest::imagesMatch(Grab(*panel), OnPanel(stepped), kDecodeTolerance,
                                     QString("step_%1").arg(GetParam().name)));
    player.Back();
    EXPECT_TRUE(sldtest::imagesMatch(Grab(*panel), OnPanel(first), kDecodeTolerance,
                                     QString("back_%1").arg(GetParam().name)));
    EXPECT_EQ(player.Mode(), mpStopped);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, MediaPlayerCodecs,
    testing::Values(TCodecRow{"msvideo1_pcm", {"-c:v", "msvideo1"}, {"-c:a", "pcm_s16le"}},
                    TCodecRow{"mjpeg_adpcm", {"-c:v", "mjpeg"}, {"-c:a", "adpcm_ms"}},
                    TCodecRow{"cinepak_silent", {"-c:v", "cinepak"}, {}},
                    TCodecRow{"uncompressed_pcm8", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, {"-c:a", "pcm_u8"}},
                    TCodecRow{"mpeg4_pcm", {"-c:v", "mpeg4"}, {"-c:a", "pcm_s16le"}},
                    TCodecRow{"msmpeg4_mp3", {"-c:v", "msmpeg4"}, {"-c:a", "libmp3lame"}}),
    [](const testing::TestParamInfo<TCodecRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

struct TPlayRow {
    const char* name;
    QStringList audio;   // empty: no sound
    double keep;         // share of the file kept; below 1 the clip is cut short
};

void PrintTo(const TPlayRow& row, std::ostream* os)
{
    *os << row.name;
}

class MediaPlayerPlayback : public MediaPlayerTest, public testing::WithParamInterface<TPlayRow> {};

TEST_P(MediaPlayerPlayback, PlayReturnsAtOnceAndTheEndIsNotifiedOnTheUiThread)
{
    const QString whole = Path("whole.avi"), clip = Path("clip.avi");
    ASSERT_TRUE(MakeClip(whole, {"-c:v", "msvideo1"}, GetParam().audio));
    {
        QFile in(whole), out(clip);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        out.write(in.read(qint64(in.size() * GetParam().keep)));
    }
    const QImage last = FrameShownAt(clip, 1e6, m_dir);
    ASSERT_FALSE(last.isNull());

    auto panel = MakePanel();
    TMediaPlayer player;
    TNotifyProbe probe(player);
    player.SetFileName(clip.toStdString());
    player.SetDisplay(panel.get());
    ASSERT_NO_THROW(player.Open());
    player.SetNotify(true);
    probe.inCall = true;
    player.Play();
    probe.inCall = false;
    EXPECT_EQ(player.Mode(), mpPlaying);
    EXPECT_FALSE(player.Notify());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.modes.empty(); }, kPlaybackTimeoutMs));
    QTest::qWait(50);   // no second notification follows
    ASSERT_EQ(probe.modes.size(), 1u);
    EXPECT_TRUE(probe.onUiThread[0]);
    EXPECT_FALSE(probe.duringCall[0]);
    EXPECT_EQ(probe.modes[0], mpStopped) << "the handler sees playback ended";
    EXPECT_EQ(player.Mode(), mpStopped);
    EXPECT_TRUE(sldtest::imagesMatch(Grab(*panel), OnPanel(last), kDecodeTolerance,
                                     QString("played_%1").arg(GetParam().name)))
        << "the clip ends on its last picture";
}

INSTANTIATE_TEST_SUITE_P(Clips, MediaPlayerPlayback,
                         testing::Values(TPlayRow{"with_sound", {"-c:a", "pcm_s16le"}, 1},
                                         TPlayRow{"silent", {}, 1},
                                         TPlayRow{"cut_short", {"-c:a", "pcm_s16le"}, 0.6}),
                         [](const testing::TestParamInfo<TPlayRow>& info) { return std::string(info.param.name); });

TEST_F(MediaPlayerTest, PlayAfterStepAndBackRunsThroughTheClip)
{
    // A waiting clip is stepped and stepped back for its opening picture,
    // then played by Next: the pictures must move on from there.
    const QString clip = Path("clip.avi");
    ASSERT_TRUE(MakeClip(clip, {"-c:v", "msvideo1"}, {"-c:a", "pcm_s16le"}));
    const QImage first = FrameShownAt(clip, 0, m_dir);
    const QImage last = FrameShownAt(clip, 1e6, m_dir);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(last.isNull());
    auto panel = MakePanel();
    TMediaPlayer player;
    TNotifyProbe probe(player);
    player.SetFileName(clip.toStdString());
    player.Open();
    player.SetDisplay(panel.get());
    player.Step();
    player.Back();
    ASSERT_TRUE(sldtest::imagesMatch(Grab(*panel), OnPanel(first), kDecodeTolerance, "stepped_back"));
    player.SetNotify(true);
    player.Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.modes.empty(); }, kPlaybackTimeoutMs));
    EXPECT_EQ(probe.modes[0], mpStopped);
    EXPECT_TRUE(sldtest::imagesMatch(Grab(*panel), OnPanel(last), kDecodeTolerance, "played_after_back"))
        << "playback from the opening picture ends on the clip's last picture";
}

TEST_F(MediaPlayerTest, PlayWhilePlayingAnswersTheEarlierNoticeAndGoesOn)
{
    const QString clip = Path("clip.avi");
    ASSERT_TRUE(MakeClip(clip, {"-c:v", "mjpeg"}, {"-c:a", "pcm_s16le"}));
    TMediaPlayer player;
    TNotifyProbe probe(player);
    player.SetFileName(clip.toStdString());
    player.Open();
    player.SetNotify(true);
    player.Play();
    player.SetNotify(true);
    player.Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.modes.size() >= 2; }, kPlaybackTimeoutMs));
    EXPECT_EQ(probe.modes[0], mpPlaying) << "the first notice comes while the clip still plays";
    EXPECT_EQ(probe.modes[1], mpStopped);
}

TEST_F(MediaPlayerTest, CloseDuringPlayReportsTheBreakAndReleasesTheFile)
{
    const QString clip = Path("clip.avi");
    ASSERT_TRUE(MakeClip(clip, {"-c:v", "msvideo1"}, {"-c:a", "pcm_s16le"}));
    auto panel = MakePanel();
    TMediaPlayer player;
    TNotifyProbe probe(player);
    player.SetFileName(clip.toStdString());
    player.SetDisplay(panel.get());
    player.Open();
    player.SetNotify(true);
    player.Play();
    // Pictures reach the panel while it plays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Grab(*panel) != WhitePanel(); }, kPlaybackTimeoutMs));
    ASSERT_TRUE(HeldOpen(clip));
    ASSERT_EQ(player.Mode(), mpPlaying);

    probe.inCall = true;
    player.Close();
    probe.inCall = false;
    EXPECT_TRUE(probe.modes.empty()) << "the break is reported through the event queue, not from Close";
    EXPECT_EQ(player.Mode(), mpNotReady);
    EXPECT_TRUE(RectIs(player.DisplayRect(), 0, 0, 0, 0));
    EXPECT_FALSE(HeldOpen(clip));
    EXPECT_TRUE(QFile::remove(clip));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.modes.empty(); }, kPlaybackTimeoutMs));
    QTest::qWait(50);
    ASSERT_EQ(probe.modes.size(), 1u);
    EXPECT_TRUE(probe.onUiThread[0]);
    EXPECT_EQ(probe.modes[0], mpNotReady);
}

TEST_F(MediaPlayerTest, ABreakNoticeStillQueuedIsDroppedWhenTheNextClipOpens)
{
    // As a slide change does it: close the playing clip, open the next one
    // and only then let events run. The old notice must not read as the end
    // of the new clip.
    const QString first = Path("first.avi"), second = Path("second.avi");
    ASSERT_TRUE(MakeClip(first, {"-c:v", "msvideo1"}, {}));
    ASSERT_TRUE(MakeClip(second, {"-c:v", "mjpeg"}, {}));
    TMediaPlayer player;
    TNotifyProbe probe(player);
    player.SetFileName(first.toStdString());
    player.Open();
    player.SetNotify(true);
    player.Play();
    player.Close();
    player.SetFileName(second.toStdString());
    player.Open();
    QTest::qWait(200);
    EXPECT_TRUE(probe.modes.empty());
    EXPECT_EQ(player.Mode(), mpStopped);
}

// ---------------------------------------------------------------------------
// Files that must not open, grouped by where they fail.

struct TBadRow {
    const char* name;
    std::function<bool(const QString& path)> make;   // writes the file; false when that failed
};

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void PrintTo(const TBadRow& row, std::ostream* os)
{
    *os << row.name;
}

class MediaPlayerUnopenable : public MediaPlayerTest, public testing::WithParamInterface<TBadRow> {};

TEST_P(MediaPlayerUnopenable, OpenRaisesAndLeavesNothingOpen)
{
    const QString path = Path("clip.avi");
    ASSERT_TRUE(GetParam().make(path));
    TMediaPlayer player;
    player.SetFileName(path.toStdString());
    EXPECT_THROW(player.Open(), MediaError);
    EXPECT_EQ(player.Mode(), mpNotReady);
    EXPECT_TRUE(RectIs(player.DisplayRect(), 0, 0, 0, 0));
    EXPECT_THROW(player.Step(), MediaError);
    EXPECT_FALSE(HeldOpen(path));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MediaPlayerUnopenable,
    testing::Values(
        // The file system: nothing there.
        TBadRow{"missing", [](const QString&) { return true; }},
        // The container probe: no format at all.
        TBadRow{"empty", [](const QString& p) { return WriteBytes(p, {}); }},
        TBadRow{"garbage", [](const QString& p) { return WriteBytes(p, QByteArray(4096, '\x5a') + "not a clip"); }},
        // A RIFF header claiming an AVI with nothing behind it.
        TBadRow{"riff_header_only", [](const QString& p) { return WriteBytes(p, QByteArray("RIFF\x04\0\0\0AVI ", 12)); }},
        // The streams: sound only, no picture.
        TBadRow{"sound_only", [](const QString& p) {
            return sldtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440", "-t", "1", "-c:a", "pcm_s16le",
                                       "-f", "avi", p});
        }},
        // The pictures: whole headers, but nothing behind them decodes, so
        // there is no opening picture and nothing to play.
        TBadRow{"picture_data_wiped", [](const QString& p) {
            return MakeClip(p, {"-c:v", "msvideo1"}, {"-c:a", "pcm_s16le"}) && sldtest::WipeClipData(p);
        }},
        // The picture size: wider than the player ever allocates.
        TBadRow{"picture_too_wide", [](const QString& p) {
            return sldtest::RunFfmpeg({"-f", "lavfi", "-i", "color=size=8200x8:rate=1", "-t", "1", "-c:v",
                                       "rawvideo", "-pix_fmt", "bgr24", p});
        }}),
    [](const testing::TestParamInfo<TBadRow>& info) { return std::string(info.param.name); });

} // namespace
