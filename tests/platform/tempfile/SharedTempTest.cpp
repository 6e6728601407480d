// Where the private directory goes when the temporary directory is shared
// unsafely, and what another user's tampering with it can reach: nothing,
// since the directory is used through its handle once made.
#include "platform/tempfile/TempFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kClipName[] = "DEMOTMP_$!$.AVI";

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The warnings of the "sldplay" category while it lives.
class WarningLog {
public:
    WarningLog() { s_log = &m_lines; m_previous = qInstallMessageHandler(Handler); }
    ~WarningLog() { qInstallMessageHandler(m_previous); s_log = nullptr; }
    QString Text() const { return m_lines.join('\n'); }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_log && type == QtWarningMsg && context.category && QString(context.category) == "sldplay")
            s_log->append(text);
    }
    static inline QStringList* s_log = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous;
};

std::string Path(const QTemporaryDir& d, const char* sub)
{
    return d.filePath(sub).toStdString();
}

struct SharedCase {
    const char* name;
    mode_t tempMode;      // the temporary directory's mode
    bool runtimeDir;      // $XDG_RUNTIME_DIR set to a 0700 directory
    const char* expected; // where the private directory goes: "temp", "runtime", "cache"
};

void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.name; }

class SharedTemp : public testing::TestWithParam<SharedCase> {
protected:
    void TearDown() override { sld::RemovePrivateTempDir(); }
};

TEST_P(SharedTemp, PrivateDirectoryGoesWhereNoOtherUserCanSwapIt)
{
    const SharedCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string temp = Path(root, "tmp");
    const std::string runtime = Path(root, "run");
    const std::string home = Path(root, "home");
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(temp.c_str(), c.tempMode), 0);  // past the umask
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    sld::RemovePrivateTempDir();
    const ScopedEnv tmpdir("TMPDIR", temp);
    const ScopedEnv xdg("XDG_RUNTIME_DIR", c.runtimeDir ? std::optional(runtime) : std::nullopt);
    const ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
    const ScopedEnv homeVar("HOME", home);
    WarningLog log;

    const std::string dir = sld::PrivateTempDir();
    ASSERT_FALSE(dir.empty()) << log.Text().toStdString();
    const std::string parent = std::string(c.expected) == "temp"      ? temp
                               : std::string(c.expected) == "runtime" ? runtime
                                                                      : home + "/.cache/sldplay-runtime";
    EXPECT_EQ(QDir(QString::fromStdString(dir)).absolutePath().toStdString(),
              parent + "/" + QDir(QString::fromStdString(dir)).dirName().toStdString());
    struct stat st {};
    ASSERT_EQ(::stat(parent.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, std::string(c.expected) == "temp" ? c.tempMode : 0700u);
    if (std::string(c.expected) == "temp") {
        EXPECT_TRUE(log.Text().isEmpty()) << log.Text().toStdString();
    } else {
        EXPECT_TRUE(log.Text().contains(QString::fromStdString(temp) +
                                        " is writable by everyone without the sticky bit"))
            << log.Text().toStdString();
        EXPECT_TRUE(log.Text().contains(QString::fromStdString(parent))) << log.Text().toStdString();
        EXPECT_EQ(Entries(QString::fromStdString(temp)), QStringList());
    }
    sld::TPrivateFileName made;
    sld::TExclusiveFile(sld::CreatePrivateFile(kClipName, made)).Close();
    EXPECT_EQ(::lstat((dir + kClipName).c_str(), &st), 0);
    sld::RemovePrivateTempDir();
    EXPECT_NE(::lstat(dir.c_str(), &st), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedTemp,
    testing::Values(SharedCase{"StickySharedStaysInTemp", 01777, true, "temp"},
                    SharedCase{"OwnerOnlyStaysInTemp", 0700, true, "temp"},
                    SharedCase{"SharedWithoutStickyGoesToRuntimeDir", 0777, true, "runtime"},
                    SharedCase{"SharedWithoutStickyNorRuntimeDirGoesToOurOwn", 0777, false, "cache"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another user with write access to the temporary directory renames our
// directory away during the show and leaves a link to a directory of theirs
// under its name. New clip files still go into the directory we made, are
// read back through the handle, and removal empties that directory alone.
TEST(PrivateDirRenamed, NothingIsWrittenOrRemovedOutsideIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string temp = Path(root, "tmp");
    const std::string outside = Path(root, "attacker");
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
    sld::RemovePrivateTempDir();
    const ScopedEnv tmpdir("TMPDIR", temp);

    sld::TPrivateFileName first;
    sld::TExclusiveFile(sld::CreatePrivateFile(kClipName, first)).Close();
    std::string dir = sld::PrivateTempDir();
    dir.pop_back();
    const std::string moved = temp + "/moved";
    ASSERT_EQ(::rename(dir.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), dir.c_str()), 0);

    sld::TPrivateFileName second;
    {
        sld::TExclusiveFile file(sld::CreatePrivateFile(kClipName, second));
        file.Write("clip two", 8);
        file.Close();
    }
    EXPECT_EQ(second.name, "DEMOTMP_$!$_2.AVI");
    EXPECT_EQ(Contents(second.path), "clip two");
    EXPECT_EQ(Contents(moved + "/" + second.name), "clip two");
    EXPECT_EQ(Entries(QString::fromStdString(outside)), QStringList());
    EXPECT_TRUE(sld::DeletePrivateFile(first));
    EXPECT_EQ(Entries(QString::fromStdString(moved)), QStringList{QString::fromStdString(second.name)});

    // The attacker's directory gets a file of its own, which must survive.
    std::ofstream(outside + "/theirs") << "theirs";
    sld::RemovePrivateTempDir();
    EXPECT_EQ(Entries(QString::fromStdString(moved)), QStringList());
    EXPECT_EQ(Entries(QString::fromStdString(outside)), QStringList{"theirs"});
    struct stat st {};
    EXPECT_EQ(::lstat(dir.c_str(), &st), 0) << "the link put in its place was removed";
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

} // namespace
