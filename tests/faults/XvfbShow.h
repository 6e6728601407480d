#pragma once
// The player run for real: a show packed by sldtool behind sldplay, started
// on a fresh Xvfb screen (1280 x 1024 x 24 unless told), bare or managed by
// openbox, by a shell script that drives it with xdotool and leaves its
// findings in files of the test's scratch folder. The script gets a few
// shell functions (see XvfbShow.cpp) so each test only writes the steps that
// matter to it.

#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

// Test messages and failed comparisons print Qt's texts as UTF-8.
inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(", ") << ']';
}
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s << '"';
}
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.width() << 'x' << r.height() << '+' << r.x() << '+' << r.y();
}

namespace faults {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// The button panel (420 x 27, flush right, 2 pixels above the bottom) and
// the middles of its buttons, in screen pixels.
QRect ButtonPanel();
QPoint AutoButton();
QPoint BackButton();
QPoint NextButton();
QPoint EndButton();

QString Bin(const QString& program);  // <build>/bin/<program>

// The first of the programs the tests need that is not installed, or "".
QString MissingTool(const QStringList& extra = {});

// A 24-bit BMP file of one colour; returns its path.
QString WriteBitmap(const QString& dir, const QString& name, QSize size, QRgb colour);

// An AVI made by ffmpeg from its test source: `seconds` of video at 15
// frames a second, MJPEG at the given quality (2 = large, 31 = small).
// Returns its path, or "" when ffmpeg failed.
QString MakeClip(const QString& dir, const QString& name, QSize size, double seconds, int quality);

// A manifest of three slides, "Jeden", "Dwa" and "Trzy", each its text
// and a 160 x 90 picture of its own colour (red, green, blue), in a TEXT
// and a GRAPHIC frame; the pictures are written into dir.
QJsonObject ThreeColourShow(const QString& dir, const QString& title);

// Packs the manifest (written as dir/manifest.json; its files relative to
// dir) behind sldplay into dir/<name>; returns the show's path or "" and
// the tool's output in *error.
QString PackShow(const QString& dir, const QJsonObject& manifest, const QString& name,
                 QString* error);

// What sldtool render composes for slide `slide` (from 1) at the screen's size.
QImage Render(const QString& show, int slide, const QString& out);

// The image with the button panel blacked out: the panel is drawn by the
// window's controls, not composed with the slide.
QImage WithoutButtons(const QImage& image);

struct TRun {
    bool finished = false;  // the script ended within its time
    int exitCode = -1;
    QString output;         // the script's output and error output
};

// How the player's temporary space is made too small for a clip.
struct TTempLimit {
    enum TKind { None, Tmpfs, FileSize };
    TKind Kind = None;
    int Kb = 0;
    const char* Name() const { return Kind == Tmpfs ? "tmpfs" : Kind == FileSize ? "RLIMIT_FSIZE" : "none"; }
};

// A tmpfs of `kb` KiB on $TMPDIR, in a private mount namespace, where this
// process may mount one (root); else the stand-in: the player's file size
// limit (RLIMIT_FSIZE) at `kb` KiB with SIGXFSZ ignored, so that a write
// past it fails (EFBIG) as one on a full disk does (ENOSPC).
TTempLimit SmallTemp(const QString& dir, int kb);

// Who manages the windows: nobody (a kiosk, a bare X server), or openbox,
// which keeps its own stacking and focus rules.
enum class TDesktop { Bare, Openbox };
const char* DesktopName(TDesktop desktop);
inline void PrintTo(TDesktop d, std::ostream* os) { *os << DesktopName(d); }
inline const TDesktop kDesktops[] = {TDesktop::Bare, TDesktop::Openbox};

// The X server a script runs on.
struct TXServer {
    TDesktop Desktop = TDesktop::Bare;
    QSize Screen{kWidth, kHeight};
    // The RandR monitors the screen is cut into (xrandr --setmonitor);
    // none: the server's one monitor covering the screen.
    std::vector<QRect> Monitors = {};
    // What clients set (xset, monitors) outlives them: the server does not
    // reset when its last client leaves.
    bool KeepSettings = false;
    // A second X screen of the display (":N.1") when not empty; `shot1 NAME`
    // shoots it.
    QSize SecondScreen = {};
};

// Runs `body` after the shell functions, on a fresh Xvfb of its own (and
// with openbox when `server` says so). In the script: $out is `dir`, $show
// the show (or the player with nothing stamped, given a file by `start
// FILE`), $TMPDIR the player's temporary directory (dir/tmp, made empty),
// limited as `limit` says. `props NAME` writes what the window manager sees
// of the player's windows into dir/NAME.props (see ReadWindows).
TRun RunOnXvfb(const QString& dir, const QString& show, const QString& body, TTempLimit limit = {},
               TXServer server = {});

// One of the player's windows as the X server holds it.
struct TXWindow {
    quint32 Id = 0;
    QRect Geometry;        // the client area, in screen pixels
    QString WmName;        // WM_NAME; null when the window has none
    QString NetWmName;     // _NET_WM_NAME, the name window managers show
    quint32 TransientFor = 0;
    QStringList States;    // _NET_WM_STATE
};

// What `props` wrote: the player's visible windows and the window that
// has the keyboard focus.
struct TWindowList {
    std::vector<TXWindow> Windows;
    quint32 Focus = 0;
    // The window that is transient for no other, and the one that is.
    const TXWindow* Player() const;
    const TXWindow* Dialog() const;
};
TWindowList ReadWindows(const QString& dir, const QString& name);

// The player's dialog captioned `caption` stands over the player window,
// which covers the screen: the dialog is transient for the player window,
// has the keyboard focus, carries exactly its caption (nothing appended),
// and its pixels are on the screen shot (most of its client area differs
// from `under`, what the player shows, all outside its frame equals it but
// for the button panel when `withPanel`). The player does not stay on top.
void ExpectDialogOverPlayer(const TWindowList& seen, const QImage& shot, const QImage& under,
                            const QString& caption, bool withPanel);

// A file of the scratch folder as text, trimmed; "" when it is missing.
QString ReadText(const QString& path);

// The lines of a listing the script wrote with `listtmp NAME`.
QStringList Listing(const QString& dir, const QString& name);

// A listing of $TMPDIR that holds the player's private directory with
// exactly the files named (and nothing else).
bool IsPrivateDirWith(const QStringList& listing, const QStringList& files);

} // namespace faults
