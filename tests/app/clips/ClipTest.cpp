// Clips in the player window, on 160 x 120, 2 s clips made by ffmpeg: the
// panel's place at the clip's natural size, the clip state's rows (waiting,
// playing, finished), the projector after each way of leaving a waiting
// clip, Next on the last slide's clip, the first slide's clip before
// activation, clips that cannot be opened or played (counted as finished),
// the clip file's life with its slide, and sldtool render --clip-frame
// painting the same opening picture at the same place.
#include "ClipShow.h"
#include "../../dialogs/ModalDriver.h"
#include "ImageCompare.h"
#include "TestClips.h"
#include "app/FrmDemo.h"
#include "dialogs/RealSpinEdit.h"
#include "platform/media/MediaPlayer.h"
#include "platform/tempfile/TempFile.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace sld;
using namespace clipshow;

const bool kScreen = showfixture::UseScreen("screen-1024x768.json");

// Waits for playback of a 2 s clip; generous, not a timing check.
constexpr int kPlaybackTimeoutMs = 20000;
const sldtest::ImageTolerance kDecodeTolerance{12, 0.01};  // conversion rounding only

// The test's clip: MS Video 1 with PCM sound, made in the test's own folder
// (ctest runs the tests side by side).
QString MakeTestClip(const QString& dir)
{
    const QString p = dir + "/clip.avi";
    return sldtest::MakeClip(p, {"-c:v", "msvideo1"}, {"-c:a", "pcm_s16le"}) ? p : QString();
}

QString ClipFilePath()
{
    return QString::fromStdString(PrivateTempDir() + ClipFileName);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs = kPlaybackTimeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

// One tick of the auto-mode timer, as its timeout delivers it.
void AutoTick(TFrmDemo& form)
{
    QMetaObject::invokeMethod(form.TimerAuto, "timeout", Qt::DirectConnection);
}

// The window shown and made the active window, as the player's entry does.
void Activate(TFrmDemo& form)
{
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(WaitFor([&] { return form.Activated(); }, 5000)) << "the window was never activated";
}

// How many seconds `sldtool check` says the slide (counted from 1) stays in
// Auto mode; -1 when its timeline has no such line.
int CheckedStaySeconds(const std::string& show, int slide)
{
    QProcess tool;
    tool.start(SLD_BINARY_DIR "/bin/sldtool", {"check", QString::fromStdString(show)});
    if (!tool.waitForFinished(60000))
        return -1;
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QRegularExpression line(QString("\\n  slide +%1  at +\\d+ s: (\\d+) s  ").arg(slide));
    const QRegularExpressionMatch m = line.match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// What PnlAVI shows, at its own size.
QImage PanelImage(const TFrmDemo& form)
{
    return form.PnlAVI->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool PictureShown(const TFrmDemo& form)
{
    for (const QWidget* w : form.PnlAVI->findChildren<QWidget*>())
        if (w->isVisible())
            return true;
    return false;
}

class ClipTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kScreen);
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_dir = sldtest::scratchDir(QString("clips_%1_%2").arg(info->test_suite_name(), info->name()).replace('/', '_'));
        m_clip = MakeTestClip(m_dir);
        ASSERT_FALSE(m_clip.isEmpty()) << "ffmpeg could not make the test clip";
        SetClock(&m_clock);
    }
    void TearDown() override { SetClock(nullptr); }

    std::unique_ptr<TFrmDemo> Open(const std::vector<TSlide>& slides)
    {
        m_show = showfixture::WriteFile(m_dir + "/show", showfixture::StandInExecutable(ClipPayload(slides)));
        auto form = std::make_unique<TFrmDemo>(m_show);
        EXPECT_TRUE(form->Ready()) << form->ErrorText();
        return form;
    }

    QString TestClip() const { return m_clip; }

    QString m_dir;
    QString m_clip;
    std::string m_show;  // the executable Open wrote last
    TInstantClock m_clock;
};

// ------------------------------------------------------- the panel's place

struct TPlaceRow {
    const char* name;
    std::uint32_t flags;
    const char* frame;
    QRect panel;  // expected PnlAVI geometry
};

void PrintTo(const TPlaceRow& row, std::ostream* os) { *os << row.name; }

class ClipPlace : public ClipTest, public testing::WithParamInterface<TPlaceRow> {};

TEST_P(ClipPlace, PanelHasTheClipsSizeOnItsAnchorPoint)
{
    const TPlaceRow& row = GetParam();
    auto form = Open({Clip(TestClip(), row.flags, row.frame)});
    EXPECT_EQ(form->VideoState(), vsWaiting);
    EXPECT_TRUE(form->PnlAVI->isVisibleTo(form.get()));
    EXPECT_EQ(form->PnlAVI->geometry(), row.panel);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClipPlace,
    testing::Values(
        // CLIP is (100, 200)-(500, 500): centre (300, 350).
        TPlaceRow{"NoAlignmentIsCentredInTheFrame", 0, "CLIP", QRect(220, 290, 160, 120)},
        // Bottom-right corner on the frame's (500, 500).
        TPlaceRow{"RightAndBottomSitInTheFramesCorner", dfAlignRight | dfAlignBottom, "CLIP",
                  QRect(340, 380, 160, 120)},
        // SMALL is (300, 300)-(380, 340): centre (340, 320), the clip reaches past it.
        TPlaceRow{"LargerThanItsFrameKeepsItsSizeOnTheCentre", 0, "SMALL", QRect(260, 260, 160, 120)}),
    [](const testing::TestParamInfo<TPlaceRow>& info) { return std::string(info.param.name); });

// ------------------------------------------------------- the state's rows

TEST_F(ClipTest, WaitingClipOnTheFirstSlideIsNeitherSteppedNorBlinkingUntilNext)
{
    auto form = Open({Clip(TestClip(), 0), Text(u"koniec")});
    // Composed in FormCreate, before the window was ever active.
    EXPECT_EQ(form->VideoState(), vsWaiting);
    EXPECT_EQ(form->MediaPlayerAVI->Mode(), mpStopped) << "the clip is open";
    Activate(*form);
    EXPECT_EQ(form->VideoState(), vsWaiting);
    EXPECT_FALSE(form->TimerProjektorBlink->isActive());
    EXPECT_FALSE(PictureShown(*form)) << "no opening picture before the first activation";

    form->BtnDalej->click();
    EXPECT_EQ(form->SlideIndex(), 0) << "Next starts the clip instead of moving on";
    EXPECT_EQ(form->VideoState(), vsPlaying);
    EXPECT_EQ(form->MediaPlayerAVI->Mode(), mpPlaying);
    EXPECT_TRUE(form->ImgProjektor->isVisibleTo(form.get()));
}

TEST_F(ClipTest, AutoPlayClipOnTheFirstSlideStartsAtActivation)
{
    auto form = Open({Clip(TestClip(), dfAutoPlay), Text(u"koniec")});
    EXPECT_EQ(form->VideoState(), vsPlaying);
    EXPECT_EQ(form->MediaPlayerAVI->Mode(), mpStopped) << "not played before the window is active";
    EXPECT_FALSE(form->ImgProjektor->isVisibleTo(form.get()));
    Activate(*form);
    EXPECT_EQ(form->MediaPlayerAVI->Mode(), mpPlaying);
    EXPECT_TRUE(form->ImgProjektor->isVisibleTo(form.get()));
    EXPECT_EQ(form->cursor().shape(), Qt::BusyCursor);
}

TEST_F(ClipTest, WaitingClipShowsItsOpeningPictureThenPlaysToItsEndThenNextMovesOn)
{
    auto form = Open({Text(u"start"), Clip(TestClip(), 0), Text(u"koniec")});
    Activate(*form);
    form->BtnDalej->click();
    ASSERT_EQ(form->SlideIndex(), 1);

    // Waiting: the opening picture by step and back, the projector blinking.
    EXPECT_EQ(form->VideoState(), vsWaiting);
    EXPECT_EQ(form->MediaPlayerAVI->Mode(), mpStopped);
    EXPECT_TRUE(form->TimerProjektorBlink->isActive());
    EXPECT_EQ(form->TimerProjektorBlink->interval(), 350);
    const QImage opening = sldtest::FrameShownAt(TestClip(), 0, m_dir);
    ASSERT_FALSE(opening.isNull());
    EXPECT_TRUE(sldtest::imagesMatch(PanelImage(*form), opening.convertToFormat(QImage::Format_RGB32),
                                     kDecodeTolerance, "clips-opening-picture"));

    // Next: playing, the projector steady.
    form->BtnDalej->click();
    EXPECT_EQ(form->SlideIndex(), 1);
    EXPECT_EQ(form->VideoState(), vsPlaying);
    EXPECT_FALSE(form->TimerProjektorBlink->isActive());
    EXPECT_TRUE(form->ImgProjektor->isVisibleTo(form.get()));

    // The end's notice: finished; the panel and the clip stay.
    ASSERT_TRUE(WaitFor([&] { return form->VideoState() == vsFinished; }));
    EXPECT_FALSE(form->ImgProjektor->isVisibleTo(form.get()));
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(form->PnlAVI->isVisibleTo(form.get()));
    EXPECT_EQ(form->MediaPlayerAVI->Mode(), mpStopped);
    const QImage last = sldtest::FrameShownAt(TestClip(), 1e6, m_dir);
    ASSERT_FALSE(last.isNull());
    EXPECT_TRUE(sldtest::imagesMatch(PanelImage(*form), last.convertToFormat(QImage::Format_RGB32),
                                     kDecodeTolerance, "clips-played-to-the-end"))
        << "the clip played on from its opening picture to its last one";

    // Finished: Next is an ordinary Next.
    form->BtnDalej->click();
    EXPECT_EQ(form->SlideIndex(), 2);
    EXPECT_EQ(form->VideoState(), vsNone);
    EXPECT_FALSE(form->PnlAVI->isVisibleTo(form.get()));
}

TEST_F(ClipTest, NextHandledWhileTheWaitingClipIsPreparedStartsItAndItKeepsPlaying)
{
    auto form = Open({Text(u"start"), Clip(TestClip(), 0), Text(u"koniec")});
    Activate(*form);
    // The second Next waits in the queue and runs where the slide change
    // lets pending events run, just before the clip would be stepped.
    QMetaObject::invokeMethod(form->BtnDalej, "click", Qt::QueuedConnection);
    form->BtnDalej->click();
    EXPECT_EQ(form->SlideIndex(), 1);
    EXPECT_EQ(form->VideoState(), vsPlaying);
    EXPECT_EQ(form->MediaPlayerAVI->Mode(), mpPlaying) << "stepping would have broken off the playback";
    EXPECT_FALSE(form->TimerProjektorBlink->isActive());
    QTest::qWait(100);  // a broken-off playback's notice would arrive now
    EXPECT_EQ(form->VideoState(), vsPlaying);
}

TEST_F(ClipTest, NextWhilePlayingChangesTheSlideAtOnceAndTheClipFileIsGone)
{
    auto form = Open({Text(u"start"), Clip(TestClip(), dfAutoPlay), Text(u"koniec")});
    Activate(*form);
    EXPECT_FALSE(QFileInfo::exists(ClipFilePath())) << "a slide without a clip has no clip file";
    form->BtnDalej->click();
    ASSERT_EQ(form->VideoState(), vsPlaying);
    ASSERT_EQ(form->MediaPlayerAVI->Mode(), mpPlaying);
    EXPECT_TRUE(QFileInfo::exists(ClipFilePath())) << "the clip file lives while its slide is shown";

    form->BtnDalej->click();
    EXPECT_EQ(form->SlideIndex(), 2);
    // The broken-off playback's notice may be handled during the new slide's
    // transition; with no clip open it reads as finished. Either way nothing
    // waits or plays.
    EXPECT_TRUE(form->VideoState() == vsNone || form->VideoState() == vsFinished) << form->VideoState();
    EXPECT_EQ(form->MediaPlayerAVI->Mode(), mpNotReady);
    EXPECT_FALSE(QFileInfo::exists(ClipFilePath())) << "closed, and deleted with its item";
    EXPECT_FALSE(form->PnlAVI->isVisibleTo(form.get()));
    EXPECT_FALSE(form->ImgProjektor->isVisibleTo(form.get()));
}

TEST_F(ClipTest, ClosingTheWindowReleasesAndDeletesTheClipFile)
{
    {
        auto form = Open({Clip(TestClip(), 0)});
        EXPECT_TRUE(sldtest::HeldOpen(ClipFilePath()));
    }
    EXPECT_FALSE(QFileInfo::exists(ClipFilePath()));
}

TEST_F(ClipTest, AutoModeStartsAWaitingClipAndWaitsWhileItPlays)
{
    auto form = Open({Text(u"start"), Clip(TestClip(), 0), Text(u"koniec")});
    Activate(*form);
    form->BtnDalej->click();
    ASSERT_EQ(form->VideoState(), vsWaiting);
    form->BtnAutoMode->click();
    ASSERT_TRUE(form->TimerAuto->isActive());

    AutoTick(*form);
    EXPECT_EQ(form->SlideIndex(), 1) << "the tick starts the waiting clip";
    EXPECT_EQ(form->VideoState(), vsPlaying);
    AutoTick(*form);
    EXPECT_EQ(form->SlideIndex(), 1) << "a playing clip holds the slide";
    EXPECT_EQ(form->MediaPlayerAVI->Mode(), mpPlaying);

    ASSERT_TRUE(WaitFor([&] { return form->VideoState() == vsFinished; }));
    AutoTick(*form);
    EXPECT_EQ(form->SlideIndex(), 2);
}

// ------------------------------------ the projector after a waiting clip

// How the slide with the waiting clip is left.
enum TLeave { lvBack, lvHome, lvEnd, lvGoTo, lvAutoWrap, lvNextAfterFinished };

struct TLeaveRow {
    const char* name;
    TLeave how;
    bool clipIsLast;  // the show is start, clip (else start, clip, koniec)
    int to;           // the slide on show afterwards, one without a clip
};

void PrintTo(const TLeaveRow& row, std::ostream* os) { *os << row.name; }

class ClipLeft : public ClipTest, public testing::WithParamInterface<TLeaveRow> {};

TEST_P(ClipLeft, NextSlideIsRevealedWithTheProjectorHidden)
{
    const TLeaveRow& row = GetParam();
    std::vector<TSlide> slides{Text(u"start"), Clip(TestClip(), 0)};
    if (!row.clipIsLast)
        slides.push_back(Text(u"koniec"));
    auto form = Open(slides);
    Activate(*form);
    form->ShowSlide(1);
    ASSERT_EQ(form->VideoState(), vsWaiting);
    ASSERT_TRUE(form->TimerProjektorBlink->isActive()) << "the projector blinks while the clip waits";
    if (row.how == lvNextAfterFinished) {
        form->BtnDalej->click();
        ASSERT_TRUE(WaitFor([&] { return form->VideoState() == vsFinished; }));
    }

    // The blink timer fires once during the new slide's transition, as a
    // running timer would, whenever the transition's steps let events run.
    bool ticked = false;
    int steps = 0;
    m_clock.OnSleep = [&] {
        ++steps;
        if (!ticked && form->TimerProjektorBlink->isActive()) {
            ticked = true;
            QMetaObject::invokeMethod(form->TimerProjektorBlink, "timeout", Qt::DirectConnection);
        }
    };
    switch (row.how) {
    case lvBack: form->BtnWstecz->click(); break;
    case lvHome: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home); break;
    case lvEnd: QTest::keyClick(QApplication::focusWidget(), Qt::Key_End); break;
    case lvGoTo:
        dialogstest::WhenModal([&](QDialog& d) {
            auto* edit = d.findChild<TRealSpinEdit*>();
            QTest::keyClicks(edit, QString::number(row.to + 1));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5, Qt::ControlModifier);
        break;
    case lvAutoWrap:
        form->BtnAutoMode->click();
        AutoTick(*form);
        break;
    case lvNextAfterFinished: form->BtnDalej->click(); break;
    }
    m_clock.OnSleep = {};

    EXPECT_GT(steps, 0) << "the new slide was revealed by its transition";
    EXPECT_EQ(form->SlideIndex(), row.to);
    EXPECT_EQ(form->VideoState(), vsNone);
    EXPECT_FALSE(form->ImgProjektor->isVisibleTo(form.get()));
    EXPECT_FALSE(form->TimerProjektorBlink->isActive());
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClipLeft,
    testing::Values(TLeaveRow{"Back", lvBack, false, 0}, TLeaveRow{"Home", lvHome, false, 0},
                    TLeaveRow{"End", lvEnd, false, 2}, TLeaveRow{"CtrlF5", lvGoTo, false, 2},
                    TLeaveRow{"AutoWrapFromTheLastSlide", lvAutoWrap, true, 0},
                    // Playing stopped the blinking already; the row keeps it so.
                    TLeaveRow{"NextAfterTheClipFinished", lvNextAfterFinished, false, 2}),
    [](const testing::TestParamInfo<TLeaveRow>& info) { return std::string(info.param.name); });

// ------------------------------------------- the last slide's clip and Next

struct TLastRow {
    const char* name;
    std::uint32_t flags;  // the clip item's FFlags
    std::int32_t state;   // FVideoState on the clip's slide
    bool nextEnabled;     // Next on the last slide
};

void PrintTo(const TLastRow& row, std::ostream* os) { *os << row.name; }

class ClipLast : public ClipTest, public testing::WithParamInterface<TLastRow> {};

TEST_P(ClipLast, NextIsEnabledOnlyWhileTheClipWaits)
{
    const TLastRow& row = GetParam();
    auto form = Open({Text(u"start"), Clip(TestClip(), row.flags)});
    Activate(*form);
    form->ShowSlide(1);
    ASSERT_EQ(form->SlideIndex(), form->SlideCount() - 1);
    EXPECT_EQ(form->VideoState(), row.state);
    EXPECT_EQ(form->BtnDalej->isEnabled(), row.nextEnabled);
}

INSTANTIATE_TEST_SUITE_P(Rows, ClipLast,
                         testing::Values(
                             // Next can still start a clip waiting on the last slide.
                             TLastRow{"WaitingKeepsNextEnabled", 0, vsWaiting, true},
                             TLastRow{"PlayingHasNoNext", dfAutoPlay, vsPlaying, false}),
                         [](const testing::TestParamInfo<TLastRow>& info) { return std::string(info.param.name); });

// ------------------------------------- a remote's keys on a waiting clip

struct TRemoteRow {
    const char* name;
    bool last;             // the clip's slide is the last one, else a middle one
    Qt::Key key;
    int slide;             // the slide on show afterwards
    std::int32_t state;    // FVideoState afterwards
    bool blanked;
};

void PrintTo(const TRemoteRow& row, std::ostream* os) { *os << row.name; }

class ClipRemote : public ClipTest, public testing::WithParamInterface<TRemoteRow> {};

TEST_P(ClipRemote, KeyOnTheWaitingClipsSlide)
{
    const TRemoteRow& row = GetParam();
    std::vector<TSlide> slides{Text(u"start"), Clip(TestClip(), 0)};
    if (!row.last)
        slides.push_back(Text(u"koniec"));
    auto form = Open(slides);
    Activate(*form);
    form->ShowSlide(1);
    ASSERT_EQ(form->VideoState(), vsWaiting);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, row.key);
    QApplication::processEvents();
    EXPECT_EQ(form->SlideIndex(), row.slide);
    EXPECT_EQ(form->VideoState(), row.state);
    EXPECT_EQ(form->Blanked(), row.blanked);
    if (row.state == vsPlaying) {
        EXPECT_EQ(form->MediaPlayerAVI->Mode(), mpPlaying);
        EXPECT_FALSE(form->TimerProjektorBlink->isActive());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClipRemote,
    testing::Values(TRemoteRow{"MiddlePageDownStartsIt", false, Qt::Key_PageDown, 1, vsPlaying, false},
                    TRemoteRow{"LastPageDownStartsIt", true, Qt::Key_PageDown, 1, vsPlaying, false},
                    TRemoteRow{"PageUpLeavesIt", false, Qt::Key_PageUp, 0, vsNone, false},
                    TRemoteRow{"BlankKeepsItWaiting", true, Qt::Key_B, 1, vsWaiting, true}),
    [](const testing::TestParamInfo<TRemoteRow>& info) { return std::string(info.param.name); });

// ---------------------------------------- a clip that cannot open or play

// A RIFF header and then nothing a demuxer can read.
QString UnreadableClip(const QString& dir, const QString&)
{
    return WriteBytes(dir + "/bad.avi", QByteArray("RIFF\x10\0\0\0AVI ", 12) + QByteArray(64, '\x5a'));
}

// The test clip with whole headers and its pictures and sound zeroed.
QString WipedClip(const QString& dir, const QString& good)
{
    const QString p = dir + "/wiped.avi";
    return QFile::copy(good, p) && sldtest::WipeClipData(p) ? p : QString();
}

struct TBadRow {
    const char* name;
    QString (*make)(const QString& dir, const QString& goodClip);  // the bad clip's file
    std::uint32_t flags;                                             // its item's FFlags
};

void PrintTo(const TBadRow& row, std::ostream* os) { *os << row.name; }

class ClipBroken : public ClipTest, public testing::WithParamInterface<TBadRow> {};

TEST_P(ClipBroken, CountsAsFinishedAndTheNextAutoTickMovesOn)
{
    const QString bad = GetParam().make(m_dir, TestClip());
    ASSERT_FALSE(bad.isEmpty());
    // A playing clip before it, so the projector and the busy cursor are on
    // show when the bad clip's slide comes.
    auto form = Open({Clip(TestClip(), dfAutoPlay), Clip(bad, GetParam().flags), Text(u"koniec")});
    Activate(*form);
    ASSERT_EQ(form->VideoState(), vsPlaying);
    ASSERT_TRUE(form->ImgProjektor->isVisibleTo(form.get()));
    form->BtnDalej->click();
    ASSERT_EQ(form->SlideIndex(), 1);
    EXPECT_EQ(form->VideoState(), vsFinished);
    EXPECT_EQ(form->MediaPlayerAVI->Mode(), mpNotReady);
    // No size, on the frame's centre, and shown.
    EXPECT_EQ(form->PnlAVI->geometry(), QRect(300, 350, 0, 0));
    EXPECT_TRUE(form->PnlAVI->isVisibleTo(form.get()));
    EXPECT_FALSE(form->TimerProjektorBlink->isActive());
    EXPECT_FALSE(form->ImgProjektor->isVisibleTo(form.get()));
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);

    form->BtnAutoMode->click();
    int ticks = 0;
    while (form->SlideIndex() == 1 && ticks < 5) {
        AutoTick(*form);
        ++ticks;
    }
    EXPECT_EQ(form->SlideIndex(), 2);
    EXPECT_EQ(ticks, 1) << "the first tick moves on, as from a clip that has ended";
    // The check's timeline of the same show agrees with the player.
    EXPECT_EQ(CheckedStaySeconds(m_show, 2), ticks * 10);
}

INSTANTIATE_TEST_SUITE_P(Rows, ClipBroken,
                         testing::Values(TBadRow{"CannotBeOpenedPlaysAtOnce", UnreadableClip, dfAutoPlay},
                                         TBadRow{"CannotBeOpenedWaits", UnreadableClip, 0},
                                         TBadRow{"DamagedPlaysAtOnce", WipedClip, dfAutoPlay},
                                         TBadRow{"DamagedWaits", WipedClip, 0}),
                         [](const testing::TestParamInfo<TBadRow>& info) { return std::string(info.param.name); });

// A waiting clip that fails when it is started: the media player has lost
// it (closed under the window) before Next or the tick comes.
struct TStartRow {
    const char* name;
    bool autoMode;  // started by the auto-mode tick, else by Next
};

void PrintTo(const TStartRow& row, std::ostream* os) { *os << row.name; }

class ClipStartFails : public ClipTest, public testing::WithParamInterface<TStartRow> {};

TEST_P(ClipStartFails, CountsAsFinishedAndTheNextPressMovesOn)
{
    auto form = Open({Text(u"start"), Clip(TestClip(), 0), Text(u"koniec")});
    Activate(*form);
    form->BtnDalej->click();
    ASSERT_EQ(form->VideoState(), vsWaiting);
    form->MediaPlayerAVI->Close();
    const auto press = [&] {
        if (GetParam().autoMode)
            AutoTick(*form);
        else
            form->BtnDalej->click();
    };
    if (GetParam().autoMode)
        form->BtnAutoMode->click();

    press();
    EXPECT_EQ(form->SlideIndex(), 1) << "the press tries to start the clip";
    EXPECT_EQ(form->VideoState(), vsFinished);
    EXPECT_FALSE(form->ImgProjektor->isVisibleTo(form.get()));
    EXPECT_FALSE(form->TimerProjektorBlink->isActive());
    press();
    EXPECT_EQ(form->SlideIndex(), 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, ClipStartFails,
                         testing::Values(TStartRow{"ByNext", false}, TStartRow{"ByTheAutoTick", true}),
                         [](const testing::TestParamInfo<TStartRow>& info) { return std::string(info.param.name); });

// ------------------------------------------------ sldtool render --clip-frame

TEST_F(ClipTest, RenderClipFramePaintsTheOpeningPictureWhereThePanelGoes)
{
    const std::string exe = showfixture::WriteFile(
        m_dir + "/show", showfixture::StandInExecutable(ClipPayload({Clip(TestClip(), dfAlignRight | dfAlignBottom)})));
    auto render = [&](const QStringList& extra, const QString& out) {
        QProcess tool;
        tool.start(SLD_BINARY_DIR "/bin/sldtool",
                   QStringList{"render", QString::fromStdString(exe), "--slide", "1", "-o", out} + extra);
        return tool.waitForFinished(60000) && tool.exitCode() == 0 ? QImage(out).convertToFormat(QImage::Format_RGB32)
                                                                    : QImage();
    };
    const QImage plain = render({}, m_dir + "/plain.png");
    const QImage withClip = render({"--clip-frame"}, m_dir + "/clip.png");
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(withClip.isNull());

    // The plain slide with the opening picture laid over it at the panel's place.
    QImage expected = plain;
    const QImage opening = sldtest::FrameShownAt(TestClip(), 0, m_dir);
    ASSERT_FALSE(opening.isNull());
    const QImage picture = opening.convertToFormat(QImage::Format_RGB32);
    QPainter(&expected).drawImage(340, 380, picture);
    EXPECT_TRUE(sldtest::imagesMatch(withClip.copy(340, 380, 160, 120), picture, kDecodeTolerance,
                                     "clips-render-clip-panel"));
    // Outside the panel nothing changes: the share allowed is a tenth of the panel's pixels.
    EXPECT_TRUE(sldtest::imagesMatch(withClip, expected, {12, 0.1 * 160 * 120 / (1024.0 * 768)},
                                     "clips-render-clip-frame"));
}

} // namespace
