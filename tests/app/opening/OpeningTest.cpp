// The player with nothing stamped (build/bin/sldplay, as the package
// installs it) opening the file it is given: one of our shows, an old
// Windows show's .exe and a bare payload play as they would stamped (the
// screen equals sldtool render of slide 1), a file with no presentation is
// said in one line and then by the player's own message; --window previews
// in a 1024 x 768 window; --help and --version need no display, and without
// one the player says so in one line instead of aborting. A show ignores
// whatever it is given. The player's debug notes (QT_LOGGING_RULES) are
// kept out of what it says: the scripts read its warnings and its own lines.
#include "ImageCompare.h"
#include "XvfbShow.h"
#include "app/StartupOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using namespace faults;

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 32-bit Windows executable as the old shows are: "MZ" and its DOS stub,
// whose last four bytes (file offset 252) give the payload's offset, the PE
// header at 256, 768 bytes standing for its sections, then the payload.
QByteArray OldWindowsShow(const QByteArray& payload)
{
    QByteArray exe = QByteArray("MZ") + QByteArray(1022, '\x11');
    exe.replace(256, 4, QByteArray("PE\0\0", 4));
    qToLittleEndian<qint32>(qint32(exe.size()), exe.data() + 252);
    return exe + payload;
}

// The three-colour show as every kind of file: our show (the player with
// the payload stamped behind it), the bare payload, the old Windows .exe.
struct TShowFiles {
    QString Ours;
    QString Bare;
    QString OldExe;
};

TShowFiles MakeShowFiles(const QString& dir, QString* error)
{
    TShowFiles files;
    files.Ours = PackShow(dir, ThreeColourShow(dir, "Otwarty pokaz"), "show", error);
    if (files.Ours.isEmpty())
        return {};
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Bin("sldtool"), {"pack", dir + "/manifest.json", "-o", dir + "/show.sld"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAll());
        return {};
    }
    files.Bare = dir + "/show.sld";
    files.OldExe = dir + "/old.exe";
    if (!WriteFile(files.OldExe, OldWindowsShow(ReadFile(files.Bare)))) {
        *error = "cannot write " + files.OldExe;
        return {};
    }
    return files;
}

// -------------------------------------------------- every kind of file

struct TKindCase {
    const char* Name;
    QString TShowFiles::*File;
};

void PrintTo(const TKindCase& c, std::ostream* os) { *os << c.Name; }

const TKindCase kKinds[] = {
    {"OurShow", &TShowFiles::Ours},
    {"OldWindowsExe", &TShowFiles::OldExe},
    {"BarePayload", &TShowFiles::Bare},
};

class PlayerOpens : public testing::TestWithParam<TKindCase> {};

TEST_P(PlayerOpens, TheFileAsItWouldPlayStamped)
{
    const TKindCase& c = GetParam();
    if (const QString tool = MissingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir(QString("opening-kind-%1").arg(c.Name));
    QString error;
    const TShowFiles files = MakeShowFiles(dir, &error);
    ASSERT_FALSE(files.Ours.isEmpty()) << error;
    const QString file = files.*(c.File);

    const TRun run = RunOnXvfb(dir, Bin("sldplay"), QString(R"SH(
export QT_LOGGING_RULES='sldplay.debug=false;sldplay.info=false'
start '%1'
shot slide1
next
settle
shot slide2
endbutton
finish 20
)SH").arg(file));
    ASSERT_TRUE(run.finished) << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadText(dir + "/status"), "0") << ReadText(dir + "/player.log");
    EXPECT_EQ(ReadText(dir + "/player.log"), "") << "the player said something";
    // The same pixels as the stamped show's slides: sldtool render of the
    // file, every channel exact, but for the button panel (controls).
    for (int slide : {1, 2}) {
        const QImage shot(dir + QString("/slide%1.png").arg(slide));
        const QImage expected = Render(file, slide, dir + QString("/expected%1.png").arg(slide));
        ASSERT_EQ(shot.size(), QSize(kWidth, kHeight));
        ASSERT_EQ(expected.size(), QSize(kWidth, kHeight));
        EXPECT_TRUE(sldtest::imagesMatch(WithoutButtons(shot), WithoutButtons(expected), {0, 0.0},
                                         QString("opening-%1-slide%2").arg(c.Name).arg(slide)));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlayerOpens, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<TKindCase>& i) { return std::string(i.param.Name); });

// -------------------------------------------------- a file with none

TEST(PlayerOpens, AFileWithNoPresentationSaysSoThenGivesThePlayersMessage)
{
    if (const QString tool = MissingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir("opening-none");
    const QString notes = dir + "/notes.txt";
    ASSERT_TRUE(WriteFile(notes, QByteArray(400, 'a')));
    const TRun run = RunOnXvfb(dir, Bin("sldplay"), QString(R"SH(
export QT_LOGGING_RULES='sldplay.debug=false;sldplay.info=false'
start '%1'
props failure
shot failure
key Return
finish 20
)SH").arg(notes));
    ASSERT_TRUE(run.finished) << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadText(dir + "/player.log"), notes + ": no presentation found");
    QImage white(kWidth, kHeight, QImage::Format_RGB32);
    white.fill(Qt::white);
    ExpectDialogOverPlayer(ReadWindows(dir, "failure"), QImage(dir + "/failure.png"), white, "Błąd", true);
    EXPECT_EQ(ReadText(dir + "/status"), "1") << "the player did not end with status 1 after OK";
}

// -------------------------------------------------- a show ignores its arguments

TEST(PlayerOpens, AStampedShowIgnoresWhatItIsGiven)
{
    if (const QString tool = MissingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir("opening-stamped-arguments");
    QString error;
    const TShowFiles files = MakeShowFiles(dir, &error);
    ASSERT_FALSE(files.Ours.isEmpty()) << error;
    // Options and a file it would otherwise read, a display option of Qt's
    // own among them.
    const TRun run = RunOnXvfb(dir, files.Ours, QString(R"SH(
export QT_LOGGING_RULES='sldplay.debug=false;sldplay.info=false'
start --help --window --screen 7 -platform offscreen '%1'
shot slide1
props shown
endbutton
finish 20
)SH").arg(dir + "/notes.txt"));
    ASSERT_TRUE(run.finished) << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadText(dir + "/status"), "0");
    EXPECT_EQ(ReadText(dir + "/player.log"), "") << "the show read its arguments";
    const TWindowList seen = ReadWindows(dir, "shown");
    ASSERT_NE(seen.Player(), nullptr);
    EXPECT_EQ(seen.Player()->Geometry, QRect(0, 0, kWidth, kHeight)) << "not full screen";
    const QImage expected = Render(files.Ours, 1, dir + "/expected1.png");
    EXPECT_TRUE(sldtest::imagesMatch(WithoutButtons(QImage(dir + "/slide1.png")), WithoutButtons(expected),
                                     {0, 0.0}, "opening-stamped-arguments"));
}

// -------------------------------------------------- --window

class PlayerPreview : public testing::TestWithParam<TDesktop> {};

TEST_P(PlayerPreview, IsAWindowOf1024By768ShowingTheSlide)
{
    const TDesktop desktop = GetParam();
    const QStringList wm = desktop == TDesktop::Openbox ? QStringList{"openbox"} : QStringList{};
    if (const QString tool = MissingTool(wm); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir(QString("opening-window-%1").arg(DesktopName(desktop)));
    QString error;
    const TShowFiles files = MakeShowFiles(dir, &error);
    ASSERT_FALSE(files.Ours.isEmpty()) << error;
    // Qt's warning of a missing runtime directory is not the player's to
    // pass on.
    const TRun run = RunOnXvfb(dir, Bin("sldplay"), QString(R"SH(
export QT_LOGGING_RULES='sldplay.debug=false;sldplay.info=false'
unset XDG_RUNTIME_DIR
start --window '%1'
props preview
shot preview
kill -TERM $pid
finish 20
)SH").arg(files.Bare),
                               {}, TXServer{desktop, {kWidth, kHeight}});
    ASSERT_TRUE(run.finished) << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadText(dir + "/player.log"), "") << "the player said something";
    const TWindowList seen = ReadWindows(dir, "preview");
    ASSERT_EQ(seen.Windows.size(), 1u);
    const QRect client = seen.Windows[0].Geometry;
    EXPECT_EQ(client.size(), QSize(1024, 768));
    EXPECT_TRUE(QRect(0, 0, kWidth, kHeight).contains(client)) << "the preview lies off the screen";
    if (desktop == TDesktop::Openbox) {
        EXPECT_GT(client.top(), 0) << "no title bar above the preview";
    }

    // Its client area shows the slide as composed for a 1024 x 768 screen,
    // but for the button panel (420 x 27, flush right, 2 above the bottom).
    QProcess p;
    p.start(Bin("sldtool"), {"render", files.Bare, "--slide", "1", "--size", "1024x768", "-o", dir + "/expected.png"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    const auto withoutPanel = [](const QImage& image) {
        QImage out = image.convertToFormat(QImage::Format_RGB32);
        QPainter(&out).fillRect(QRect(1024 - 420, 768 - 2 - 27, 420, 27), Qt::black);
        return out;
    };
    const QImage shot = QImage(dir + "/preview.png").copy(client);
    EXPECT_TRUE(sldtest::imagesMatch(withoutPanel(shot), withoutPanel(QImage(dir + "/expected.png")), {0, 0.0},
                                     QString("opening-window-%1").arg(DesktopName(desktop))));
}

INSTANTIATE_TEST_SUITE_P(Desktops, PlayerPreview, testing::ValuesIn(kDesktops),
                         [](const testing::TestParamInfo<TDesktop>& i) { return std::string(DesktopName(i.param)); });

// -------------------------------------------------- --screen

// A display of two X screens, 1280 x 1024 (":N.0") and 1024 x 768 (":N.1"):
// --screen picks the one the show covers, with the slide composed for it.
struct TScreenCase {
    const char* Name;
    const char* Screen;  // the value of --screen
    const char* Shoot;   // the harness's function that shoots that screen
    QSize Size;
};

void PrintTo(const TScreenCase& c, std::ostream* os) { *os << c.Name; }

class PlayerScreens : public testing::TestWithParam<TScreenCase> {};

TEST_P(PlayerScreens, TheShowCoversTheScreenNamed)
{
    const TScreenCase& c = GetParam();
    if (const QString tool = MissingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir(QString("opening-screen-%1").arg(c.Name));
    QString error;
    const TShowFiles files = MakeShowFiles(dir, &error);
    ASSERT_FALSE(files.Ours.isEmpty()) << error;
    const TRun run = RunOnXvfb(dir, Bin("sldplay"), QString(R"SH(
export QT_LOGGING_RULES='sldplay.debug=false;sldplay.info=false'
start --screen %1 '%2'
props shown
%3 shown
kill -TERM $pid
finish 20
)SH").arg(c.Screen, files.Bare, c.Shoot),
                               {}, TXServer{.Desktop = TDesktop::Bare, .SecondScreen = {1024, 768}});
    ASSERT_TRUE(run.finished) << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadText(dir + "/player.log"), "") << "the player said something";
    const TWindowList seen = ReadWindows(dir, "shown");
    ASSERT_EQ(seen.Windows.size(), 1u);
    EXPECT_EQ(seen.Windows[0].Geometry, QRect(QPoint(0, 0), c.Size)) << "not covering the screen named";

    QProcess p;
    p.start(Bin("sldtool"), {"render", files.Bare, "--slide", "1", "--size",
                             QString("%1x%2").arg(c.Size.width()).arg(c.Size.height()), "-o", dir + "/expected.png"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    const QRect panel(c.Size.width() - 420, c.Size.height() - 2 - 27, 420, 27);
    const auto withoutPanel = [&](const QImage& image) {
        QImage out = image.convertToFormat(QImage::Format_RGB32);
        QPainter(&out).fillRect(panel, Qt::black);
        return out;
    };
    const QImage shot(dir + "/shown.png");
    ASSERT_EQ(shot.size(), c.Size);
    EXPECT_TRUE(sldtest::imagesMatch(withoutPanel(shot), withoutPanel(QImage(dir + "/expected.png")), {0, 0.0},
                                     QString("opening-screen-%1").arg(c.Name)));
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayerScreens,
                         testing::Values(TScreenCase{"First", "0", "shot", {kWidth, kHeight}},
                                         TScreenCase{"Second", "1", "shot1", {1024, 768}}),
                         [](const testing::TestParamInfo<TScreenCase>& i) { return std::string(i.param.Name); });

TEST(PlayerScreens, AScreenThatIsNotThereIsSaidAndNothingShown)
{
    if (const QString tool = MissingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir("opening-screen-missing");
    QString error;
    const TShowFiles files = MakeShowFiles(dir, &error);
    ASSERT_FALSE(files.Ours.isEmpty()) << error;
    const TRun run = RunOnXvfb(dir, Bin("sldplay"), QString(R"SH(
export QT_LOGGING_RULES='sldplay.debug=false;sldplay.info=false'
"$show" --screen 2 '%1' >"$out/player.log" 2>&1
echo $? >"$out/status"
)SH").arg(files.Bare),
                               {}, TXServer{.Desktop = TDesktop::Bare, .SecondScreen = {1024, 768}});
    ASSERT_TRUE(run.finished) << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadText(dir + "/player.log"), "sldplay: there is no screen 2 (screens 0 to 1)");
    EXPECT_EQ(ReadText(dir + "/status"), "1");
}

// -------------------------------------------------- without a display

struct TBareCase {
    const char* Name;
    QStringList Args;   // "%D" the case's folder, "%P" the player
    QString Program;    // "%P": the player with nothing stamped, "%D/show": our show
    QString Display;    // DISPLAY, "" unset
    int ExitCode;
    QString Out;        // all of stdout ("%V" the version)
    QString Err;        // all of stderr
};

void PrintTo(const TBareCase& c, std::ostream* os) { *os << c.Name; }

class PlayerWithoutDisplay : public testing::TestWithParam<TBareCase> {};

TEST_P(PlayerWithoutDisplay, SaysSoInOneLine)
{
    const TBareCase& c = GetParam();
    if (!QFileInfo(Bin("sldplay")).isExecutable() || !QFileInfo(Bin("sldtool")).isExecutable())
        GTEST_SKIP() << "sldplay or sldtool has not been built";
    const QString dir = sldtest::scratchDir(QString("opening-nodisplay-%1").arg(c.Name));
    QString error;
    ASSERT_FALSE(PackShow(dir, ThreeColourShow(dir, "Bez ekranu"), "show", &error).isEmpty()) << error;
    ASSERT_TRUE(WriteFile(dir + "/notes.txt", QByteArray(400, 'a')));
    const auto fill = [&](QString s) { return s.replace("%D", dir).replace("%P", Bin("sldplay")).replace("%V", SLD_VERSION); };
    QStringList args;
    for (const QString& a : c.Args)
        args << fill(a);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(name);
    if (!c.Display.isEmpty())
        env.insert("DISPLAY", c.Display);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(fill(c.Program), args);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "the player aborted";
    EXPECT_EQ(p.exitCode(), c.ExitCode);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), fill(c.Out));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), fill(c.Err));
}

const QString kNoDisplay = "sldplay: no display: DISPLAY is not set (nor WAYLAND_DISPLAY)\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerWithoutDisplay,
    testing::Values(
        TBareCase{"Help", {"--help"}, "%P", "", 0, QString::fromStdString(sld::UsageText()), ""},
        TBareCase{"Version", {"--version"}, "%P", "", 0, "sldplay %V\n", ""},
        TBareCase{"BadOption", {"--fullscreen", "%D/show"}, "%P", "", 2, "",
                  "sldplay: unknown option --fullscreen\nTry 'sldplay --help' for more information.\n"},
        TBareCase{"NoFile", {}, "%P", "", 2, "",
                  "sldplay: no presentation given: name the FILE to play\n"
                  "Try 'sldplay --help' for more information.\n"},
        TBareCase{"OurShowDisplayUnset", {"%D/show"}, "%P", "", 1, "", kNoDisplay},
        TBareCase{"OurShowDisplayGone", {"%D/show"}, "%P", ":4093", 1, "",
                  "sldplay: no display: cannot open the X display :4093 (nor WAYLAND_DISPLAY)\n"},
        TBareCase{"StampedShow", {"--help"}, "%D/show", "", 1, "", kNoDisplay},
        TBareCase{"NoPresentation", {"%D/notes.txt"}, "%P", "", 1, "", "%D/notes.txt: no presentation found\n"},
        TBareCase{"MissingFile", {"%D/none.sld"}, "%P", "", 1, "",
                  "sldplay: cannot read %D/none.sld: No such file or directory\n"}),
    [](const testing::TestParamInfo<TBareCase>& i) { return std::string(i.param.Name); });

} // namespace
