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

namespace faults {
namespace {

const QString kBin = QStringLiteral(SLD_BINARY_DIR "/bin");
const QString kXvfbScreen = QStringLiteral("-screen 0 1280x1024x24");

// The shell functions every script gets. The player runs as a job of its own
// (set -m): a background command of a shell without job control has SIGINT
// ignored, and the player rightly leaves an ignored signal alone.
const char* const kPrelude = R"SH(set -u
set -m
out=%1
show=%2
player_fsize_kb=%5
export TMPDIR="$out/tmp"
export XDG_RUNTIME_DIR="$out/xdg"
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
start() {
  if [ "$player_fsize_kb" -gt 0 ]; then
    (ulimit -f "$player_fsize_kb"; trap '' XFSZ; exec "$show") >"$out/player.log" 2>&1 &
  else
    "$show" >"$out/player.log" 2>&1 &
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
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.1; }
next() { click %3; }
endbutton() { click %4; }
# Without a window manager the keyboard follows the pointer; the middle of
# the screen lies on the player's window and on a centred dialog.
key() { xdotool mousemove 640 512 key "$@"; sleep 0.1; }
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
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

QString PointArg(QPoint p)
{
    return QString("%1 %2").arg(p.x()).arg(p.y());
}

QString ShellQuote(const QString& s)
{
    QString q = s;
    q.replace("'", "'\\''");
    return "'" + q + "'";
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

QRect ButtonPanel()
{
    return QRect(kWidth - 420, kHeight - 2 - 27, 420, 27);
}

// Buttons lie at y = 1 in the panel, 25 high; left edges and widths as the
// window is designed.
static QPoint PanelButton(int left, int width)
{
    return ButtonPanel().topLeft() + QPoint(left + width / 2, 1 + 12);
}

QPoint AutoButton() { return PanelButton(81, 75); }
QPoint BackButton() { return PanelButton(158, 75); }
QPoint NextButton() { return PanelButton(235, 75); }
QPoint EndButton() { return PanelButton(312, 75); }

QString Bin(const QString& program)
{
    return kBin + "/" + program;
}

QString MissingTool(const QStringList& extra)
{
    for (const QString& tool : QStringList{"xvfb-run", "xdotool", "import"} + extra)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    for (const QString& program : {QStringLiteral("sldplay"), QStringLiteral("sldtool")})
        if (!QFileInfo(Bin(program)).isExecutable())
            return Bin(program);
    return {};
}

QString WriteBitmap(const QString& dir, const QString& name, QSize size, QRgb colour)
{
    QImage img(size, QImage::Format_RGB888);
    img.fill(colour);
    const QString path = dir + "/" + name;
    return img.save(path, "BMP") ? path : QString();
}

QString MakeClip(const QString& dir, const QString& name, QSize size, double seconds, int quality)
{
    const QString path = dir + "/" + name;
    QProcess p;
    p.start("ffmpeg", {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       QString("testsrc2=size=%1x%2:rate=15").arg(size.width()).arg(size.height()),
                       "-t", QString::number(seconds), "-c:v", "mjpeg", "-q:v",
                       QString::number(quality), "-pix_fmt", "yuvj420p", path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return path;
}

QJsonObject ThreeColourShow(const QString& dir, const QString& title)
{
    const auto slide = [&](const char* text, const char* name, QRgb colour) {
        return QJsonObject{{"items", QJsonArray{
            QJsonObject{{"type", "text"}, {"text", text}},
            QJsonObject{{"type", "bitmap"}, {"file", WriteBitmap(dir, name, {160, 90}, colour)}}}}};
    };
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

QString PackShow(const QString& dir, const QJsonObject& manifest, const QString& name,
                 QString* error)
{
    const QString json = dir + "/manifest.json";
    if (!WriteFile(json, QJsonDocument(manifest).toJson())) {
        *error = "cannot write " + json;
        return {};
    }
    const QString show = dir + "/" + name;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The shows take the repository's sample clip from outside their folder.
    p.start(Bin("sldtool"), {"pack", json, "--allow-outside", "--player", Bin("sldplay"), "-o", show});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAll());
        return {};
    }
    return show;
}

QImage Render(const QString& show, int slide, const QString& out)
{
    QProcess p;
    p.start(Bin("sldtool"), {"render", show, "--slide", QString::number(slide), "--size",
                             QString("%1x%2").arg(kWidth).arg(kHeight), "-o", out});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(out);
}

QImage WithoutButtons(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    QPainter(&out).fillRect(ButtonPanel(), Qt::black);
    return out;
}

TRun RunOnXvfb(const QString& dir, const QString& show, const QString& body, TTempLimit limit)
{
    TRun run;
    const QString tmp = dir + "/tmp";
    QDir(tmp).removeRecursively();
    QDir().mkpath(tmp);
    QDir().mkpath(dir + "/xdg");
    QFile::setPermissions(dir + "/xdg", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    const QString script = QString::fromUtf8(kPrelude)
                               .arg(ShellQuote(dir), ShellQuote(show), PointArg(NextButton()),
                                    PointArg(EndButton()),
                                    QString::number(limit.Kind == TTempLimit::FileSize ? limit.Kb : 0)) +
                           body;
    if (!WriteFile(dir + "/run.sh", script.toUtf8())) {
        run.output = "cannot write the script";
        return run;
    }
    QString program = "xvfb-run";
    QStringList args{"-a", "-s", kXvfbScreen, "bash", dir + "/run.sh"};
    if (limit.Kind == TTempLimit::Tmpfs) {
        program = "unshare";
        args = QStringList{"-m", "--propagation", "private", "sh", "-c",
                           "mount -t tmpfs -o size=\"$1\"k,mode=0700 tmpfs \"$2\" || exit 4; "
                           "shift 2; exec \"$@\"",
                           "sh", QString::number(limit.Kb), tmp, "xvfb-run"} +
               args;
    }
    // xvfb-run -a can lose the race for a display number to another test's
    // server; the script has not run then, so it is started again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        run.finished = p.waitForFinished(240000);
        if (!run.finished) {
            p.kill();
            p.waitForFinished();
        }
        run.exitCode = p.exitCode();
        run.output = QString::fromUtf8(p.readAll());
        if (!run.output.contains("Xvfb failed to start"))
            break;
    }
    return run;
}

static bool PrivateMountsWork(const QString& dir)
{
    const QString point = dir + "/mount-probe";
    QDir().mkpath(point);
    QProcess p;
    p.start("unshare", {"-m", "--propagation", "private", "mount", "-t", "tmpfs", "-o", "size=64k",
                        "tmpfs", point});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TTempLimit SmallTemp(const QString& dir, int kb)
{
    const bool mounts = !QStandardPaths::findExecutable("unshare").isEmpty() && PrivateMountsWork(dir);
    return TTempLimit{mounts ? TTempLimit::Tmpfs : TTempLimit::FileSize, kb};
}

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
    return text.isEmpty() ? QStringList() : text.split('\n');
}

bool IsPrivateDirWith(const QStringList& listing, const QStringList& files)
{
    if (listing.size() != files.size() + 1)
        return false;
    static const QRegularExpression dirName("^\\./sldplay-[A-Za-z0-9]{6}$");
    const QString privateDir = listing.value(0);
    if (!dirName.match(privateDir).hasMatch())
        return false;
    QStringList expected;
    for (const QString& f : files)
        expected << privateDir + "/" + f;
    expected.sort();
    return listing.mid(1) == expected;
}

} // namespace faults
