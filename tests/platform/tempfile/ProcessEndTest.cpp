// The private directory goes with the process however it ends normally or
// is told to end, and a full file system raises. Each case runs
// tempfile-probe with $TMPDIR pointing at a directory of this test.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>

#include <sys/stat.h>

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
