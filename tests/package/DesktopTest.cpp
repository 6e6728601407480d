// The package's desktop integration on a throw-away desktop: a home and XDG
// folders of its own, with the unpacked package's share folder among the
// data folders and the caches that the file triggers of desktop-file-utils
// and shared-mime-info make on installation made here by hand. GLib (gio)
// and xdg-utils (xdg-mime) are asked what a file manager would ask.
#include "PackageRun.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using namespace pkgtest;

const QStringList kExeTypes{"application/x-ms-dos-executable", "application/x-msdownload",
                            "application/vnd.microsoft.portable-executable"};

bool WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

class Desktop : public Unpacked {
protected:
    void SetUp() override
    {
        for (const char* tool : {"gio", "xdg-mime", "update-desktop-database", "update-mime-database"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        Unpacked::SetUp();
        if (HasFatalFailure())
            return;
        home = root + "/home";
        other = root + "/other";
        sysconf = root + "/etc-xdg";
        for (const QString& dir : {home + "/.config", home + "/.local/share", other + "/share/applications",
                                   other + "/bin", sysconf})
            ASSERT_TRUE(QDir().mkpath(dir)) << dir.toStdString();
        // A Windows program loader installed before us, as wine is: its
        // entry lists the three executable types too. GLib takes an entry
        // only when its program is on PATH.
        ASSERT_TRUE(WriteText(other + "/share/applications/winrun.desktop",
                              "[Desktop Entry]\nType=Application\nName=Windows program loader\n"
                              "Exec=winrun %f\nNoDisplay=true\nMimeType=" +
                                  kExeTypes.join(';').toUtf8() + ";\n"));
        ASSERT_TRUE(WriteText(other + "/bin/winrun", "#!/bin/sh\n"));
        ASSERT_TRUE(QFile::setPermissions(other + "/bin/winrun", QFile::ReadOwner | QFile::WriteOwner |
                                                                       QFile::ExeOwner | QFile::ReadOther |
                                                                       QFile::ExeOther));
        for (const QString& apps : {other + "/share/applications", share + "/applications"})
            ASSERT_EQ(run("update-desktop-database", {apps}).exitCode, 0) << apps.toStdString();
        const TRun mime = run("update-mime-database", {share + "/mime"});
        ASSERT_EQ(mime.exitCode, 0) << mime.err.toStdString();
    }

    // The session's environment, with or without the package installed.
    QProcessEnvironment Session(bool installed) const
    {
        QProcessEnvironment env;
        env.insert("HOME", home);
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_CONFIG_DIRS", sysconf);
        env.insert("XDG_DATA_DIRS", (installed ? share + ":" : QString()) + other + "/share:/usr/share");
        env.insert("PATH", (installed ? bin + ":" : QString()) + other + "/bin:/usr/bin:/bin");
        const QString display = qEnvironmentVariable("DISPLAY");
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        return env;
    }

    // gio's default application for type, "" when it has none.
    QString GioDefault(const QString& type, bool installed) const
    {
        const QString out = run("gio", {"mime", type}, 60000, Session(installed)).out;
        const QString head = out.section('\n', 0, 0);
        return head.startsWith("Default application for") ? head.section(": ", -1).trimmed() : QString();
    }

    // What an "Open with" dialog lists first (GTK's app chooser takes it
    // from the same call, NoDisplay entries included).
    QStringList GioRecommended(const QString& type, bool installed) const
    {
        const QString out = run("gio", {"mime", type}, 60000, Session(installed)).out;
        QStringList apps;
        bool inList = false;
        for (const QString& line : out.split('\n')) {
            if (!line.startsWith('\t'))
                inList = line == "Recommended applications:";
            else if (inList)
                apps << line.trimmed();
        }
        return apps;
    }

    QString XdgDefault(const QString& type, bool installed) const
    {
        return run("xdg-mime", {"query", "default", type}, 60000, Session(installed)).out.trimmed();
    }

    QString home;     // the session's home
    QString other;    // where the Windows program loader is installed
    QString sysconf;  // the system's XDG configuration folder
};

TEST_F(Desktop, EntryIsValid)
{
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    const TRun check = run("desktop-file-validate", {share + "/applications/sldplay.desktop"});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.out + check.err, "");
}

TEST_F(Desktop, BarePresentationsOpenWithTheSlideShowPlayer)
{
    EXPECT_EQ(GioDefault("application/x-sld", false), "");
    EXPECT_EQ(GioDefault("application/x-sld", true), "sldplay.desktop");
    EXPECT_EQ(XdgDefault("application/x-sld", true), "sldplay.desktop");
}

// Installing the package leaves a default chosen for Windows executables
// where it was, wherever it was chosen, and adds the slide show player to
// the applications they may be opened with.
struct ChosenDefault {
    const char* name;
    const char* mimeapps;  // the mimeapps.list naming the loader, below the test root
    friend void PrintTo(const ChosenDefault& c, std::ostream* os) { *os << c.name; }
};

class ExecutableDefault : public Desktop, public testing::WithParamInterface<ChosenDefault> {};

TEST_P(ExecutableDefault, StaysWhereItWasAndTheSlideShowPlayerIsOffered)
{
    QByteArray list = "[Default Applications]\n";
    for (const QString& type : kExeTypes)
        list += type.toUtf8() + "=winrun.desktop\n";
    ASSERT_TRUE(WriteText(root + "/" + GetParam().mimeapps, list));
    for (const QString& type : kExeTypes) {
        const std::string t = type.toStdString();
        ASSERT_EQ(GioDefault(type, false), "winrun.desktop") << t << ": the test's desktop is not set up";
        EXPECT_EQ(GioDefault(type, true), "winrun.desktop") << t;
        EXPECT_EQ(XdgDefault(type, true), "winrun.desktop") << t;
        EXPECT_TRUE(GioRecommended(type, true).contains("sldplay.desktop"))
            << t << ": " << GioRecommended(type, true).join(", ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Package, ExecutableDefault,
                         testing::Values(ChosenDefault{"ByTheUser", "home/.config/mimeapps.list"},
                                         ChosenDefault{"ForTheSystem", "etc-xdg/mimeapps.list"},
                                         ChosenDefault{"ByTheDistribution", "other/share/applications/mimeapps.list"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bare payload is known by its name (whatever it holds) or, under any
// name, by its first bytes; a show executable keeps an executable's type.
TEST_F(Desktop, BarePayloadsAreKnownByNameAndByContent)
{
    const QString sample = SLD_BINARY_DIR "/samples/sample.sld";
    const QString unnamed = root + "/payload";
    ASSERT_TRUE(QFile::copy(sample, unnamed));
    const QString damaged = root + "/damaged.sld";
    ASSERT_TRUE(WriteText(damaged, "not a payload\n"));
    struct Row {
        const char* name;
        QString file;
        bool isSld;
    } const rows[] = {
        {"named .sld", sample, true},
        {"bare payload without a suffix", unnamed, true},
        {"named .sld, but text", damaged, true},
        {"show executable", SLD_BINARY_DIR "/bin/sample-show", false},
    };
    for (const Row& row : rows) {
        const QString type = run("gio", {"info", "-a", "standard::content-type", row.file}, 60000, Session(true))
                                 .out.section("standard::content-type: ", 1)
                                 .trimmed();
        EXPECT_EQ(type == "application/x-sld", row.isSld) << row.name << ": " << type.toStdString();
        EXPECT_FALSE(type.isEmpty()) << row.name;
    }
}

// Opened from a file manager, through the desktop entry's Exec line, the
// player plays the show in the file it is given: on Xvfb, the show's window
// comes up with the show's title ("Przykładowa prezentacja").
TEST_F(Desktop, OpeningAShowFromTheDesktopPlaysIt)
{
    for (const char* tool : {"xvfb-run", "xdotool"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    const QString sample = SLD_BINARY_DIR "/samples/sample.sld";
    QFile payload(sample);
    ASSERT_TRUE(payload.open(QIODevice::ReadOnly));
    // An old Windows presentation: a 512-byte stand-in for the program,
    // "MZ" first and the payload's offset in the word at 252.
    QByteArray exe(512, '\0');
    exe[0] = 'M';
    exe[1] = 'Z';
    exe[253] = 2; // 512, little-endian
    const QString old = root + "/old.exe";
    ASSERT_TRUE(WriteText(old, exe + payload.readAll()));
    const QString script = root + "/open.sh";
    ASSERT_TRUE(WriteText(script, R"(set -u
gio launch "$1" "$2" || exit 2
pid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Przyk.*prezentacja$' getwindowpid) || exit 3
kill $pid
exit 0
)"));
    for (const QString& file : {sample, old}) {
        const TRun opened = run("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", "sh", script,
                                             share + "/applications/sldplay.desktop", file},
                                90000, Session(true));
        EXPECT_EQ(opened.exitCode, 0) << file.toStdString() << ": exit 3 is no window with the show's title\n"
                                      << opened.out.toStdString() << opened.err.toStdString();
    }
}

} // namespace
