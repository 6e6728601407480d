// The screen saver is held off while the show runs and let go when it ends,
// by Escape or by SIGTERM, also with a dialog open (the player turns the
// signal into a clean end, and then still dies by it, status 143). With a session bus whose desktop answers
// org.freedesktop.ScreenSaver (here a stand-in on a bus of the test's own)
// the desktop is asked: Inhibit, then UnInhibit with its cookie. Without
// one (no bus, or nobody answering on it), the X server's screen saver timer
// is suspended: set to come on after
// a second of idleness, it stays off through the show and comes on after it.
#include "ImageCompare.h"
#include "XvfbShow.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace faults;

enum class TAsked {
    XServer,         // no session bus
    BusWithoutSaver, // a session bus where nobody answers for the screen saver
    SessionBus,      // a session bus with the stand-in desktop
};

struct TSaverCase {
    const char* Name;
    TAsked Asked;
    TDesktop Desktop;
    const char* End;     // the script's step that ends the show
    const char* Status;  // the player's exit status then
};

void PrintTo(const TSaverCase& c, std::ostream* os) { *os << c.Name; }

class ScreenSaver : public testing::TestWithParam<TSaverCase> {};

// A session bus of the script's own.
const char* const kSessionBus = R"SH(
dbus-daemon --session --address="unix:path=$out/bus" --nofork --nopidfile >"$out/dbus.log" 2>&1 &
servers="$servers $!"
for i in $(seq 50); do [ -S "$out/bus" ] && break; sleep 0.1; done
[ -S "$out/bus" ] || { echo "the session bus did not start" >&2; exit 4; }
export DBUS_SESSION_BUS_ADDRESS="unix:path=$out/bus"
)SH";

// The stand-in desktop on it, which logs what it is asked into
// $out/saver.log.
const char* const kDesktop = R"SH(
%1 "$out/saver.log" &
servers="$servers $!"
for i in $(seq 50); do grep -q ready "$out/saver.log" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$out/saver.log" || { echo "the stand-in desktop did not start" >&2; exit 4; }
)SH";

// The X server's saver comes on after a second without input: a probe
// after 2.5 idle seconds sees it on, unless it is held off.
const char* const kShow = R"SH(
%1 >"$out/before"
start
xset s 1 1
sleep 2.5
%1 >"$out/during"
cp "$out/saver.log" "$out/saver-during.log" 2>/dev/null
%2
finish 20
sleep 2.5
%1 >"$out/after"
)SH";

TEST_P(ScreenSaver, HeldOffWhileTheShowRunsAndLetGoAfter)
{
    const TSaverCase& c = GetParam();
    QStringList tools{"xset"};
    if (c.Asked != TAsked::XServer)
        tools << "dbus-daemon";
    if (c.Desktop == TDesktop::Openbox)
        tools << "openbox";
    if (const QString tool = MissingTool(tools); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir(QString("faults-screensaver-%1").arg(c.Name));
    QString error;
    const QString show = PackShow(dir, ThreeColourShow(dir, "Wygaszacz"), "show", &error);
    ASSERT_FALSE(show.isEmpty()) << error.toStdString();

    QString body = QString(kShow).arg(SCREENSAVER_PROBE, c.End);
    if (c.Asked == TAsked::SessionBus)
        body = QString(kDesktop).arg(FAKE_SCREENSAVER) + body;
    if (c.Asked != TAsked::XServer)
        body = kSessionBus + body;
    TXServer server{c.Desktop};
    server.KeepSettings = true;  // xset's timeout outlives the player
    const TRun run = RunOnXvfb(dir, show, body, {}, server);
    ASSERT_TRUE(run.finished) << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadText(dir + "/status").toStdString(), c.Status);

    if (c.Asked == TAsked::SessionBus) {
        const QString inhibit = QString::fromUtf8("Inhibit sldplay Pokaz slajdów -> 42");
        EXPECT_EQ(ReadText(dir + "/saver-during.log").split('\n'), QStringList({"ready", inhibit}))
            << "the desktop was not asked while the show ran";
        EXPECT_EQ(ReadText(dir + "/saver.log").split('\n'),
                  QStringList({"ready", inhibit, "UnInhibit 42"}))
            << "the desktop was not told when the show ended";
        return;
    }
    // "saver STATE dpms STATE"; Xvfb has no DPMS, a server with it has DPMS
    // off during the show and as it was after it.
    const QStringList before = ReadText(dir + "/before").split(' ');
    const QStringList during = ReadText(dir + "/during").split(' ');
    const QStringList after = ReadText(dir + "/after").split(' ');
    ASSERT_EQ(before.size(), 4) << before.join(' ');
    ASSERT_EQ(during.size(), 4) << during.join(' ');
    ASSERT_EQ(after.size(), 4) << after.join(' ');
    EXPECT_EQ(during[1], "off") << "the saver came on during the show";
    EXPECT_NE(during[3], "enabled") << "DPMS stayed on during the show";
    EXPECT_EQ(after[1], "on") << "the saver stays held off after the show";
    EXPECT_EQ(after[3], before[3]) << "DPMS is not as it was before the show";
}

const char* const kEscape = "key Escape";
const char* const kSigterm = "kill -TERM \"$pid\"";
// The go-to-slide dialog's own loop is quit as well.
const char* const kSigtermInDialog = "key ctrl+F5; sleep 1; kill -TERM \"$pid\"";

INSTANTIATE_TEST_SUITE_P(
    Faults, ScreenSaver,
    testing::Values(
        TSaverCase{"XServerEscape", TAsked::XServer, TDesktop::Bare, kEscape, "0"},
        TSaverCase{"XServerSigterm", TAsked::XServer, TDesktop::Bare, kSigterm, "143"},
        TSaverCase{"XServerSigtermOpenbox", TAsked::XServer, TDesktop::Openbox, kSigterm, "143"},
        TSaverCase{"BusWithoutSaverXServer", TAsked::BusWithoutSaver, TDesktop::Bare, kEscape, "0"},
        TSaverCase{"SessionBusEscape", TAsked::SessionBus, TDesktop::Bare, kEscape, "0"},
        TSaverCase{"SessionBusSigterm", TAsked::SessionBus, TDesktop::Bare, kSigterm, "143"},
        TSaverCase{"SessionBusSigtermOpenbox", TAsked::SessionBus, TDesktop::Openbox, kSigterm, "143"},
        TSaverCase{"SessionBusSigtermInTheDialog", TAsked::SessionBus, TDesktop::Bare, kSigtermInDialog,
                   "143"}),
    [](const testing::TestParamInfo<TSaverCase>& i) { return std::string(i.param.Name); });

} // namespace
