// The private directory goes with the process however it ends normally or
// is told to end, and a full file system raises. Each case runs
// tempfile-probe with $TMPDIR pointing at a directory of this test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <ctime>

namespace {

bool Exists(const QString& path)
{
    struct stat st {};
    return ::lstat(path.toLocal8Bit().constData(), &st) == 0;
}

QString ReadLine(QProcess& p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(30000))
            return {};
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}

class ProbeProcess : public testing::Test {
protected:
    void Start(const QString& mode)
    {
        ASSERT_TRUE(m_tmp.isValid());
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", m_tmp.path());
        m_probe.setProcessEnvironment(env);
        m_probe.start(TEMPFILE_PROBE, {mode});
        ASSERT_TRUE(m_probe.waitForStarted());
    }
    void Finish()
    {
        m_probe.closeWriteChannel();
        ASSERT_TRUE(m_probe.waitForFinished(30000));
    }
    // What this test's temporary directory still holds.
    QStringList Left() const
    {
        return QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                            QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_tmp;
    QProcess m_probe;
};

} // namespace

struct Ending {
    const char* name;
    const char* mode;
    int signal; // sent once the directory exists; 0 sends a line instead
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class ProcessEnd : public ProbeProcess, public testing::WithParamInterface<Ending> {};

TEST_P(ProcessEnd, RemovesThePrivateDirectory)
{
    const Ending& ending = GetParam();
    Start(ending.mode);
    const QString dir = ReadLine(m_probe);
    ASSERT_TRUE(dir.startsWith(m_tmp.path() + "/")) << dir.toStdString();
    ASSERT_TRUE(Exists(dir + "DEMOTMP_$!$.AVI"));

    if (ending.signal != 0) {
        ::kill(pid_t(m_probe.processId()), ending.signal);
        Finish();
        // Re-raised with the default action: the parent sees the signal.
        EXPECT_EQ(m_probe.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(m_probe.exitCode(), ending.signal);
    } else {
        m_probe.write("\n");
        Finish();
        EXPECT_EQ(m_probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_probe.exitCode(), 0);
    }
    EXPECT_FALSE(Exists(dir));
    EXPECT_EQ(Left(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessEnd,
                         testing::Values(Ending{"ReturnFromMain", "return", 0},
                                         Ending{"StdExit", "exit", 0},
                                         Ending{"Sigterm", "wait", SIGTERM},
                                         Ending{"Sigint", "wait", SIGINT},
                                         Ending{"Sighup", "wait", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// A forked child inherits the exit handler but must not take the parent's
// directory with it.
TEST_F(ProbeProcess, ForkedChildLeavesTheDirectory)
{
    Start("fork");
    const QString dir = ReadLine(m_probe);
    EXPECT_EQ(ReadLine(m_probe), "kept");
    m_probe.write("\n");
    Finish();
    EXPECT_EQ(m_probe.exitCode(), 0);
    EXPECT_FALSE(Exists(dir));
}

TEST_F(ProbeProcess, FullFileSystemRaisesAndStillCleansUp)
{
    Start("fullfs");
    const QString how = ReadLine(m_probe);
    const QString dir = ReadLine(m_probe);
    const QString raised = ReadLine(m_probe);
    Finish();
    EXPECT_EQ(m_probe.exitCode(), 0) << raised.toStdString();
    // A tmpfs fills up; the file size limit is a stand-in where no file
    // system can be mounted.
    if (how == "tmpfs")
        EXPECT_EQ(raised, "raised: Stream write error. No space left on device");
    else
        EXPECT_EQ(raised, "raised: Stream write error. File too large") << how.toStdString();
    EXPECT_FALSE(dir.isEmpty());
    EXPECT_FALSE(Exists(dir));
    const QStringList left = Left();
    EXPECT_TRUE(left.isEmpty() || left == QStringList{"tiny"}) << left.join(' ').toStdString();
    EXPECT_EQ(QDir(m_tmp.filePath("tiny")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

namespace {

// Sets path's modification time an hour back, as a directory left long ago.
void Age(const QString& path)
{
    const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Runs one more probe in the same temporary directory, to its end.
QString RunAnotherProbe(const QProcessEnvironment& env)
{
    QProcess other;
    other.setProcessEnvironment(env);
    other.start(TEMPFILE_PROBE, {"return"});
    if (!other.waitForStarted())
        return {};
    const QString dir = ReadLine(other);
    other.write("\n");
    other.closeWriteChannel();
    other.waitForFinished(30000);
    return dir;
}

QProcessEnvironment EnvFor(const QTemporaryDir& tmp)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    return env;
}

} // namespace

// A player killed outright cannot clean up; the next one to start does.
TEST_F(ProbeProcess, DirectoryOfAKilledPlayerGoesWhenTheNextStarts)
{
    Start("wait");
    const QString killed = ReadLine(m_probe);
    ::kill(pid_t(m_probe.processId()), SIGKILL);
    Finish();
    ASSERT_TRUE(Exists(killed + "DEMOTMP_$!$.AVI"));
    Age(killed);
    const QString next = RunAnotherProbe(EnvFor(m_tmp));
    ASSERT_FALSE(next.isEmpty());
    EXPECT_FALSE(Exists(killed));
    EXPECT_EQ(Left(), QStringList());
}

// A running player holds its directory's lock: another start leaves it,
// however old it looks.
TEST_F(ProbeProcess, DirectoryOfARunningPlayerStays)
{
    Start("wait");
    const QString running = ReadLine(m_probe);
    Age(running);
    EXPECT_FALSE(RunAnotherProbe(EnvFor(m_tmp)).isEmpty());
    EXPECT_TRUE(Exists(running + "DEMOTMP_$!$.AVI"));
    ::kill(pid_t(m_probe.processId()), SIGTERM);
    Finish();
    EXPECT_FALSE(Exists(running));
}

// What only looks like a left directory is left alone: another mode, a
// recent change, a link, another owner.
TEST(LeftDirectories, OnlyOursUnchangedAndUnlockedAreRemoved)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const auto make = [&](const QString& name, mode_t mode, bool age) {
        const QString dir = tmp.filePath(name);
        EXPECT_EQ(::mkdir(dir.toLocal8Bit().constData(), mode), 0);
        EXPECT_EQ(::chmod(dir.toLocal8Bit().constData(), mode), 0);
        QFile f(dir + "/DEMOTMP_$!$.AVI");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        if (age)
            Age(dir);
        return dir;
    };
    const QString stale = make("sldplay-Ab3dE9", 0700, true);
    const QString open = make("sldplay-OPEN00", 0755, true);
    const QString recent = make("sldplay-NEW000", 0700, false);
    const QString target = make("keep-me", 0700, true);
    ASSERT_EQ(::symlink(target.toLocal8Bit().constData(), tmp.filePath("sldplay-LINK00").toLocal8Bit().constData()), 0);
    QString foreign;
    if (::geteuid() == 0) {
        foreign = make("sldplay-OTHER0", 0700, false);
        ASSERT_EQ(::chown(foreign.toLocal8Bit().constData(), 65534, 65534), 0);
        Age(foreign);
    }
    EXPECT_FALSE(RunAnotherProbe(EnvFor(tmp)).isEmpty());
    EXPECT_FALSE(Exists(stale));
    for (const QString& kept : {open, recent, target})
        EXPECT_TRUE(Exists(kept + "/DEMOTMP_$!$.AVI")) << kept.toStdString();
    EXPECT_TRUE(Exists(tmp.filePath("sldplay-LINK00")));
    if (!foreign.isEmpty()) {
        EXPECT_TRUE(Exists(foreign + "/DEMOTMP_$!$.AVI"));
    }
}
