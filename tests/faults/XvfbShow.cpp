/*
 * Builds small slide shows, plays them in the packed player on a virtual X server, and reads back
 * what was seen. PackShow turns a manifest into a runnable show with sldtool; RunOnXvfb puts the
 * shell prelude in front of a test's own steps and runs both as one bash script. The two sides
 * meet in the scratch directory: the script leaves pictures, window properties, listings and the
 * player's status there under the names its steps give, and Listing, ReadWindows and ReadText take
 * them up once the run is over. Render draws the expected slide through sldtool, apart from the
 * player. A show must be packed before it can be run or rendered.
 */
#include "XvfbShow.h"

#include <QJsonArray>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace faults {
namespace {

// SLD_BINARY_DIR has to be a string literal from the build, as the compiler joins it with "/bin"
// into one constant.
const QString kBin = QStringLiteral(SLD_BINARY_DIR "/bin");

// The X server and the window manager, then the shell functions every
// script gets. Xvfb picks a free display itself (-displayfd), so scripts
// running side by side never race for one. The player runs as a job of its
// own (set -m): a background command of a shell without job control has
// SIGINT ignored, and the player rightly leaves an ignored signal alone.
const char* const kPrelude = R"SH(set -u
set -m
out=%1
show=%2
player_fsize_kb=%5
servers=
trap 'kill $servers 2>/dev/null' EXIT
rm -f "$out/.display"
Xvfb -displayfd 3 -screen 0 %6x24 %10 %9 -nolisten tcp 3>"$out/.display" >"$out/xvfb.log" 2>&1 &
servers=$!
for i in $(seq 300); do [ -s "$out/.display" ] && break; sleep 0.1; done
[ -s "$out/.display" ] || { echo "Xvfb failed to start" >&2; exit 4; }
export DISPLAY=":$(head -n 1 "$out/.display")"
%8
if [ %7 = openbox ]; then
  # Its own empty configuration folders: the stock configuration, and
  # nothing of the machine's user. Up to 30 s for either server: on a
  # loaded machine (a sanitizer build running the suite in parallel)
  # openbox has taken more than 10 s to claim the screen.
  XDG_CONFIG_HOME="$out/wm-config" XDG_CACHE_HOME="$out/wm-cache" \
    openbox --sm-disable >"$out/openbox.log" 2>&1 &
  servers="$servers $!"
  for i in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "openbox did not start" >&2; exit 4; }
fi
export TMPDIR="$out/tmp"
export XDG_RUNTIME_DIR="$out/xdg"
# No session bus unless the script starts one: the desktop's of whoever runs
# the tests is none of the player's business here.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$out/no-session-bus"
export QT_QPA_PLATFORM=xcb
pid=
# Waits until the screen stays the same across a third of a second (the
# transition has ended), at most 15 s. Not for a slide whose clip plays.
settle() {
  sleep 0.5
  rm -f "$out/.prev"
  for i in $(seq 50); do
    import -window root -depth 8 rgb:"$out/.cur"
    if [ -f "$out/.prev" ] && cmp -s "$out/.cur" "$out/.prev"; then return 0; fi
    mv "$out/.cur" "$out/.prev"
    sleep 0.3
  done
  echo "the screen did not settle" >&2
  return 1
}
# start [ARGS]: starts $show with ARGS (a show ignores them; the player with
# nothing stamped plays the file they name).
start() {
  if [ "$player_fsize_kb" -gt 0 ]; then
    (ulimit -f "$player_fsize_kb"; trap '' XFSZ; exec "$show" "$@") >"$out/player.log" 2>&1 &
  else
    "$show" "$@" >"$out/player.log" 2>&1 &
  fi
  pid=$!
  for i in $(seq 150); do
    if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then settle; return 0; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  echo "the player showed no window" >&2
  kill -KILL "$pid" 2>/dev/null
  exit 3
}
shot() { import -window root "$out/$1.png"; }
shot1() { import -display "$DISPLAY.1" -window root "$out/$1.png"; }
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.1; }
next() { click %3; }
endbutton() { click %4; }
# Without a window manager the keyboard follows the pointer; the middle of
# the screen lies on the player's window and on a centred dialog. A script
# whose player covers another monitor sets keyat to that one's middle.
keyat="640 512"
key() { xdotool mousemove $keyat key "$@"; sleep 0.1; }
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
# The player's visible windows as the window manager sees them: each one's
# id, client area on the screen and the properties the tests read; then the
# window with the keyboard focus.
props() {
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    printf 'window 0x%x\n' "$w"
    xwininfo -id "$w" | sed -n -e 's/^ *Absolute upper-left X: *\(-*[0-9]*\)$/x \1/p' \
      -e 's/^ *Absolute upper-left Y: *\(-*[0-9]*\)$/y \1/p' \
      -e 's/^ *Width: *\([0-9]*\)$/width \1/p' -e 's/^ *Height: *\([0-9]*\)$/height \1/p'
    LC_ALL=C.UTF-8 xprop -id "$w" WM_NAME _NET_WM_NAME WM_TRANSIENT_FOR _NET_WM_STATE
  done >"$out/$1.props"
  printf 'focus 0x%x\n' "$(xdotool getwindowfocus 2>/dev/null || echo 0)" >>"$out/$1.props"
}
listtmp() { (cd "$TMPDIR" && find . -mindepth 1 | sort) >"$out/$1.lst"; }
openclips() { ls -l /proc/"$pid"/fd 2>/dev/null | grep -c 'DEMOTMP'; }
# Waits at most $1 seconds for the player to end and writes its status
# (128 + signal when a signal ended it; "hung" when it did not end).
finish() {
  for i in $(seq $(( $1 * 5 ))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then
    echo hung >"$out/status"
    kill -KILL "$pid"
    wait "$pid"
    return 0
  fi
  wait "$pid"
  echo $? >"$out/status"
}
)SH";

// Gives the two words the script's click function takes as $1 and $2, so the result must go into
// the script without quotes: (1132, 1008) becomes "click 1132 1008".
QString PointArg(QPoint p)
{
    return QString("%1 %2").arg(p.x()).arg(p.y());
}

// Makes one shell word of any text, with no expansion of spaces, dollar signs or backslashes in
// it. A single quote can't be escaped inside single quotes, so each one closes the word, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
QString ShellQuote(const QString& s)
{
    QString q = s;
    q.replace("'", "'\\''");
    return "'" + q + "'";
}

// The screen cut into RandR monitors: the first takes the one output, so
// the server's own monitor of the whole screen goes, the others take none.
// The server must not reset when its last client leaves, or they go too.
QString MonitorCommands(const std::vector<QRect>& monitors)
{
    // An empty list gives an empty string, and the screen stays the one monitor the server made of
    // it.
    QString commands;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        // The division is in whole numbers, and 254/960 stands for 25.4 mm over 96 dots: a monitor
        // of 1280 x 1024 at x = 1280 comes out as 1280/338x1024/270+1280+0. A monitor that can't
        // be made ends the script with 4, before a window manager or the player starts.
        const QRect& m = monitors[i];
        // Sizes in millimetres at 96 dots per inch.
        commands += QString("xrandr --setmonitor M%1 %2/%3x%4/%5+%6+%7 %8 >/dev/null || "
                            "{ echo 'xrandr could not make monitor %1' >&2; exit 4; }\n")
                        .arg(i)
                        .arg(m.width())
                        .arg(m.width() * 254 / 960)
                        .arg(m.height())
                        .arg(m.height() * 254 / 960)
                        .arg(m.x())
                        .arg(m.y())
                        .arg(i == 0 ? "screen" : "none");
    }
    return commands;
}

// An existing file is replaced. A short write counts as failure just as a failed open does. The
// file is closed when f goes out of scope, so the program started next reads all of it.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// In the coordinates of one player window: flush with the right edge, with two rows left free
// below. On a screen of 1280 x 1024 it covers x 860 to 1279 and y 995 to 1021. For a player on
// another monitor the caller has to translate it.
QRect ButtonPanel()
{
    return QRect(kWidth - 420, kHeight - 2 - 27, 420, 27);
}

// Buttons lie at y = 1 in the panel, 25 high; left edges and widths as the
// window is designed.
static QPoint PanelButton(int left, int width)
{
    // The middle of the button, where a click lands well inside it. On 1280 x 1024 the button at
    // left 235, 75 wide, gives x = 860 + 235 + 37 = 1132 and y = 995 + 13 = 1008.
    return ButtonPanel().topLeft() + QPoint(left + width / 2, 1 + 12);
}

// The left edges go up in steps of 77: a button of 75 and a gap of 2.
QPoint AutoButton() { return PanelButton(81, 75); }
QPoint BackButton() { return PanelButton(158, 75); }
QPoint NextButton() { return PanelButton(235, 75); }
QPoint EndButton() { return PanelButton(312, 75); }

QString Bin(const QString& program)
{
    return kBin + "/" + program;
}

// Returns the first thing lacking, for the test's skip message, or an empty string when the run
// can go ahead. What only some tests need, such as ffmpeg or openbox, comes in through extra.
QString MissingTool(const QStringList& extra)
{
    for (const QString& tool : QStringList{"Xvfb", "xdotool", "import", "xprop", "xwininfo"} + extra)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    // The project's own programs are looked for in the build tree and not on PATH, so that an
    // installed copy is not tested by mistake.
    for (const QString& program : {QStringLiteral("sldplay"), QStringLiteral("sldtool")})
        if (!QFileInfo(Bin(program)).isExecutable())
            return Bin(program);
    return {};
}

// Returns the path, or an empty string when the file could not be saved, for instance because dir
// does not exist.
QString WriteBitmap(const QString& dir, const QString& name, QSize size, QRgb colour)
{
    // 24 bits a pixel with no alpha: the top byte of colour has no place in the file.
    QImage img(size, QImage::Format_RGB888);
    img.fill(colour);
    const QString path = dir + "/" + name;
    return img.save(path, "BMP") ? path : QString();
}

// The test pattern moves, so two pictures taken at different moments of the clip differ, which is
// how a test tells playing from standing still. At 15 frames a second, 8 seconds make 120 frames.
// A lower quality number means finer pictures and a larger file. Returns an empty string on
// failure.
QString MakeClip(const QString& dir, const QString& name, QSize size, double seconds, int quality)
{
    const QString path = dir + "/" + name;
    QProcess p;
    // The pattern source has no end of its own; -t is what stops it. With -nostdin ffmpeg leaves
    // the terminal of the test run alone, and -y lets it replace a clip from an earlier run
    // without asking.
    p.start("ffmpeg", {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       QString("testsrc2=size=%1x%2:rate=15").arg(size.width()).arg(size.height()),
                       "-t", QString::number(seconds), "-c:v", "mjpeg", "-q:v",
                       QString::number(quality), "-pix_fmt", "yuvj420p", path});
    // waitForFinished is also false when ffmpeg could not be started, so the exit code is looked
    // at only after a real end.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return path;
}

// Each slide has a word and a bitmap of its own colour, so a comparison of pixels tells which of
// the three is on the screen. The bitmaps are written into dir here, before the manifest naming
// them is packed.
QJsonObject ThreeColourShow(const QString& dir, const QString& title)
{
    const auto slide = [&](const char* text, const char* name, QRgb colour) {
        return QJsonObject{{"items", QJsonArray{
            QJsonObject{{"type", "text"}, {"text", text}},
            QJsonObject{{"type", "bitmap"}, {"file", WriteBitmap(dir, name, {160, 90}, colour)}}}}};
    };
    // A rect is left, top, right, bottom in thousandths of a percent of the screen: 10000 to 90000
    // across 1280 pixels is x 128 to 1152, and 50000 to 95000 down 1024 is about y 512 to 972.
    return QJsonObject{
        {"title", title},
        {"frames", QJsonArray{
             QJsonObject{{"name", "TEXT"}, {"rect", QJsonArray{5000, 5000, 95000, 45000}},
                         {"font_size", 28}, {"font_name", "Arial"}, {"code_page", 1250}},
             QJsonObject{{"name", "GRAPHIC"}, {"rect", QJsonArray{10000, 50000, 90000, 95000}}}}},
        {"slides", QJsonArray{slide("Jeden", "red.bmp", 0xffc00000),
                              slide("Dwa", "green.bmp", 0xff00a000),
                              slide("Trzy", "blue.bmp", 0xff0000c0)}}};
}

// Returns the path of the show, or an empty string on failure. The return value is the thing to
// test: error is written on failure only, and stays without text if sldtool could not be started.
// It must not be null.
QString PackShow(const QString& dir, const QJsonObject& manifest, const QString& name,
                 QString* error)
{
    // The name is fixed, so a second show packed in the same directory replaces the first one's
    // manifest.
    const QString json = dir + "/manifest.json";
    if (!WriteFile(json, QJsonDocument(manifest).toJson())) {
        *error = "cannot write " + json;
        return {};
    }
    const QString show = dir + "/" + name;
    QProcess p;
    // What sldtool prints on either channel ends up in error.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The shows take the repository's sample clip from outside their folder.
    p.start(Bin("sldtool"), {"pack", json, "--allow-outside", "--player", Bin("sldplay"), "-o", show});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAll());
        return {};
    }
    return show;
}

// A failure gives a null image, which the callers catch when they compare its size or its pixels
// with the shot.
QImage Render(const QString& show, int slide, const QString& out)
{
    QProcess p;
    p.start(Bin("sldtool"), {"render", show, "--slide", QString::number(slide), "--size",
                             QString("%1x%2").arg(kWidth).arg(kHeight), "-o", out});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(out);
}

// Blacks out the button panel, so that two pictures can be compared by their slide alone; it must
// be done to both. The image has to be one monitor in size: from a wider shot the monitor is
// copied out first.
QImage WithoutButtons(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    // The painter is a temporary and ends with this statement, so painting is over before the
    // image is handed on.
    QPainter(&out).fillRect(ButtonPanel(), Qt::black);
    return out;
}

// The prelude compares this word with openbox to decide whether to start the window manager, and
// the tests build case and directory names from it, so it must stay a plain word.
const char* DesktopName(TDesktop desktop)
{
    return desktop == TDesktop::Openbox ? "openbox" : "bare";
}

// Runs body after the prelude and returns how the script ended, which is not how the player ended:
// that is in dir/status, written by the script's finish step. Needs a show already packed.
TRun RunOnXvfb(const QString& dir, const QString& show, const QString& body, TTempLimit limit,
               TXServer server)
{
    TRun run;
    const QString tmp = dir + "/tmp";
    // Anything left by an earlier run would show up in the listings of TMPDIR as if this player
    // had made it.
    QDir(tmp).removeRecursively();
    QDir().mkpath(tmp);
    QDir().mkpath(dir + "/xdg");
    // The XDG rules want the runtime directory open to its owner alone.
    QFile::setPermissions(dir + "/xdg", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    // Filled in two rounds: the first arg call takes the markers %1 to %7, the second finds %8, %9
    // and %10 as the lowest left. The body is joined on afterwards, so a percent sign in a test's
    // steps is not taken for a marker. A file size of 0 tells start to set no limit.
    const QString script = QString::fromUtf8(kPrelude)
                               .arg(ShellQuote(dir), ShellQuote(show), PointArg(NextButton()),
                                    PointArg(EndButton()),
                                    QString::number(limit.Kind == TTempLimit::FileSize ? limit.Kb : 0),
                                    QString("%1x%2").arg(server.Screen.width()).arg(server.Screen.height()),
                                    QString::fromLatin1(DesktopName(server.Desktop)))
                               .arg(MonitorCommands(server.Monitors),
                                    server.Monitors.empty() && !server.KeepSettings
                                        ? QString()
                                        : QString("-noreset"),
                                    server.SecondScreen.isEmpty()
                                        ? QString()
                                        : QString("-screen 1 %1x%2x24")
                                              .arg(server.SecondScreen.width())
                                              .arg(server.SecondScreen.height())) +
                           body;
    if (!WriteFile(dir + "/run.sh", script.toUtf8())) {
        run.output = "cannot write the script";
        return run;
    }
    QString program = "bash";
    QStringList args{dir + "/run.sh"};
    // The script runs in a mount namespace of its own, with a small tmpfs over the temporary
    // directory. The mount goes when the last process in it ends, so the test can't look into that
    // directory afterwards; it has the script's listings. In the inner shell $1 is the size and $2
    // the directory; shift 2 leaves bash and the script to be run.
    if (limit.Kind == TTempLimit::Tmpfs) {
        program = "unshare";
        args = QStringList{"-m", "--propagation", "private", "sh", "-c",
                           "mount -t tmpfs -o size=\"$1\"k,mode=0700 tmpfs \"$2\" || exit 4; "
                           "shift 2; exec \"$@\"",
                           "sh", QString::number(limit.Kb), tmp, "bash"} +
               args;
    }
    // A server that did not come up leaves the script unrun; it is started
    // again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        run.finished = p.waitForFinished(240000);
        if (!run.finished) {
            // Without the second wait the exit code and the last output would be read before the
            // killed process is gone.
            p.kill();
            p.waitForFinished();
        }
        // Means something only when finished is true. The prelude gives 3 when the player showed
        // no window and 4 when a server or monitor failed. A hung player still leaves 0, with
        // "hung" in the status file, and a step that fails midway does not stop the script.
        run.exitCode = p.exitCode();
        run.output = QString::fromUtf8(p.readAll());
        // Any other failure is a result and is kept; after the third attempt the last one's is
        // returned.
        if (!run.output.contains("Xvfb failed to start"))
            break;
    }
    return run;
}

// Finds out by trying, as the right to make a mount namespace depends on the user and the system.
// The trial mount lives in the namespace and goes with it; just the empty mount-probe directory
// stays behind.
static bool PrivateMountsWork(const QString& dir)
{
    const QString point = dir + "/mount-probe";
    QDir().mkpath(point);
    QProcess p;
    p.start("unshare", {"-m", "--propagation", "private", "mount", "-t", "tmpfs", "-o", "size=64k",
                        "tmpfs", point});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Prefers a full disk and falls back on a limit to the size of a file. The two differ: the tmpfs
// bounds all files together, the fallback each file by itself. There the script ignores SIGXFSZ,
// so a write past the limit fails with an error instead of ending the player.
TTempLimit SmallTemp(const QString& dir, int kb)
{
    const bool mounts = !QStandardPaths::findExecutable("unshare").isEmpty() && PrivateMountsWork(dir);
    return TTempLimit{mounts ? TTempLimit::Tmpfs : TTempLimit::FileSize, kb};
}

// The line end that echo leaves is trimmed off, so a status reads "143". A missing file gives a
// null string, which compares equal to an empty one.
QString ReadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

QStringList Listing(const QString& dir, const QString& name)
{
    const QString text = ReadText(dir + "/" + name + ".lst");
    // Splitting an empty text would give a list of one empty name, and an empty directory would
    // not equal an empty list.
    return text.isEmpty() ? QStringList() : text.split('\n');
}

// True when the listing is one private directory holding exactly these files and nothing else. For
// one file clip.avi that is two entries: ./sldplay-Ab12Cd and ./sldplay-Ab12Cd/clip.avi.
bool IsPrivateDirWith(const QStringList& listing, const QStringList& files)
{
    if (listing.size() != files.size() + 1)
        return false;
    static const QRegularExpression dirName("^\\./sldplay-[A-Za-z0-9]{6}$");
    // In a sorted listing the directory comes before what it holds, its path being the start of
    // theirs.
    const QString privateDir = listing.value(0);
    if (!dirName.match(privateDir).hasMatch())
        return false;
    QStringList expected;
    for (const QString& f : files)
        expected << privateDir + "/" + f;
    // The files may be passed in any order; the listing has to be in sorted order already.
    expected.sort();
    return listing.mid(1) == expected;
}

} // namespace faults

namespace faults {

namespace {

// The value of one xprop line: `NAME(TYPE) = "text"` gives the text, `NAME(TYPE) = `
// an empty one, a missing property a null string.
QString XpropText(const QString& line)
{
    const int eq = line.indexOf(" = ");
    if (eq < 0)
        return {};
    QString value = line.mid(eq + 3);
    // Text comes in quotes, atoms don't: a list of window states passes through as it is.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    value.replace("\\\"", "\"").replace("\\\\", "\\");
    // Keeps a property that is there but empty apart from one that is missing.
    return value.isNull() ? QString("") : value;
}

// Takes the number with or without 0x. What can't be read gives 0, which here means no window: the
// script writes 0x0 when it finds no focus.
quint32 HexId(const QString& text)
{
    return text.trimmed().toUInt(nullptr, 16);
}

} // namespace

// Reads what the script's props step wrote: a "window" line opens a window, the lines after it
// describe that one, and a "focus" line closes the file. A missing file gives an empty list, so
// callers check the number of windows first.
TWindowList ReadWindows(const QString& dir, const QString& name)
{
    TWindowList list;
    QFile f(dir + "/" + name + ".props");
    if (!f.open(QIODevice::ReadOnly))
        return list;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString word = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1);
        if (word == "window") {
            // TransientFor starts at 0 and stays so unless a line names an owner; Player and
            // Dialog tell windows apart by that.
            list.Windows.push_back(TXWindow{HexId(rest), {}, {}, {}, 0, {}});
            continue;
        }
        if (word == "focus") {
            list.Focus = HexId(rest);
            continue;
        }
        // There is no window yet that the line could belong to, and back() on an empty vector is
        // undefined.
        if (list.Windows.empty())
            continue;
        TXWindow& w = list.Windows.back();
        // The move calls keep the size and the set calls keep the corner, so the four lines may
        // come in any order: x 100 and width 300 give columns 100 to 399. For a property the
        // window lacks, xprop prints a colon in place of the bracket, so that line matches nothing
        // and the field keeps its empty value.
        if (word == "x")
            w.Geometry.moveLeft(rest.toInt());
        else if (word == "y")
            w.Geometry.moveTop(rest.toInt());
        else if (word == "width")
            w.Geometry.setWidth(rest.toInt());
        else if (word == "height")
            w.Geometry.setHeight(rest.toInt());
        else if (line.startsWith("WM_NAME("))
            w.WmName = XpropText(line);
        else if (line.startsWith("_NET_WM_NAME("))
            w.NetWmName = XpropText(line);
        else if (line.startsWith("WM_TRANSIENT_FOR(") && line.contains('#'))
            w.TransientFor = HexId(line.section('#', 1));
        else if (line.startsWith("_NET_WM_STATE("))
            w.States = XpropText(line).split(", ", Qt::SkipEmptyParts);
    }
    return list;
}

// The first window that belongs to no other, or null. The pointer leads into Windows and holds as
// long as the list lives unchanged.
const TXWindow* TWindowList::Player() const
{
    for (const TXWindow& w : Windows)
        if (w.TransientFor == 0)
            return &w;
    return nullptr;
}

// The first window that names an owner, or null, with the same lifetime as Player's.
const TXWindow* TWindowList::Dialog() const
{
    for (const TXWindow& w : Windows)
        if (w.TransientFor != 0)
            return &w;
    return nullptr;
}

// Checks the windows first, then the pixels: shot must show the dialog over the picture under, and
// that picture everywhere else. With withPanel false the button panel is left out of the
// comparison. An ASSERT that fails here leaves this function, not the test that called it.
void ExpectDialogOverPlayer(const TWindowList& seen, const QImage& shot, const QImage& under,
                            const QString& caption, bool withPanel)
{
    ASSERT_EQ(seen.Windows.size(), 2u) << "the player window and its dialog";
    const TXWindow* player = seen.Player();
    const TXWindow* dialog = seen.Dialog();
    ASSERT_NE(player, nullptr) << "every window is transient for another";
    ASSERT_NE(dialog, nullptr) << "the dialog is transient for no window";
    const QRect screen(QPoint(0, 0), shot.size());
    EXPECT_EQ(player->Geometry, screen) << "the player window does not cover the screen";
    for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STAYS_ON_TOP"})
        EXPECT_FALSE(player->States.contains(QLatin1String(state))) << "the player stays on top";
    EXPECT_EQ(dialog->TransientFor, player->Id) << "the dialog belongs to another window";
    EXPECT_EQ(dialog->WmName, caption);
    EXPECT_EQ(dialog->NetWmName, caption) << "the caption the window manager shows";
    EXPECT_EQ(seen.Focus, dialog->Id) << "the keyboard is not in the dialog";

    // The loops read both images at the same places, so their sizes must agree before they start.
    ASSERT_EQ(shot.size(), under.size());
    // Both sides end up as RGB32, where alpha is the same for all pixels, so only colour can make
    // a difference.
    const QImage a = withPanel ? shot.convertToFormat(QImage::Format_RGB32) : WithoutButtons(shot);
    const QImage b = withPanel ? under.convertToFormat(QImage::Format_RGB32) : WithoutButtons(under);
    // A frame of openbox's theme: the title bar above, a border of a pixel
    // or two elsewhere; taken generously.
    const QRect frame = dialog->Geometry.adjusted(-8, -32, 8, 8);
    int inside = 0, differing = 0, outsideDiffering = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool same = a.pixel(x, y) == b.pixel(x, y);
            if (dialog->Geometry.contains(x, y)) {
                ++inside;
                differing += !same;
            } else if (!frame.contains(x, y)) {
                outsideDiffering += !same;
            }
        }
    }
    // More than half must differ, which leaves room for dialog pixels that happen to match the
    // slide: of 60000 at least 30001. A dialog wholly off the screen has inside at 0 and fails as
    // well.
    EXPECT_GT(differing * 2, inside) << "the dialog's pixels are not on the screen: " << differing
                                     << " of " << inside << " differ from the player's";
    EXPECT_EQ(outsideDiffering, 0) << "pixels around the dialog that the player does not show";
}

} // namespace faults
