// The private directory and the clip file inside it, in this process.
#include "platform/tempfile/TempFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exercises the private temporary directory and its clip files from inside one process, using real
// files, links and modes. The directory is shared state: PrivateTempDir hands the same one to each
// test until RemovePrivateTempDir drops it, so what one test leaves there can meet the next. Files
// are written either by full path through TExclusiveFile or through CreatePrivateFile, whose
// TPrivateFileName record is what DeletePrivateFile later takes. Results are then checked with
// lstat and by reading the bytes back.
constexpr char kClipName[] = "DEMOTMP_$!$.AVI";

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike here.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Follows links and truncates what is there. The temporary stream closes at the end of the
// statement, so the text can be read back straight after.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ClipPath()
{
    const std::string dir = sld::PrivateTempDir();
    // EXPECT, because ASSERT returns without a value and so cannot be used in a function that
    // returns a string.
    EXPECT_FALSE(dir.empty());
    return dir + kClipName;
}

// Writes `text` as the clip, the way an item writes its file.
void WriteClip(const std::string& path, const std::string& text)
{
    sld::TExclusiveFile file(path);
    file.Write(text.data(), text.size());
    file.Close();
}

} // namespace

TEST(PrivateTempDir, IsOursAloneUnderTheSystemTemporaryDirectory)
{
    const std::string dir = sld::PrivateTempDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(sld::PrivateTempDir(), dir); // once per process
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps the setuid, setgid and sticky bits along with the permissions, so none of
    // those may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // Rebuilds the path from the temporary directory and the last component alone: equality means
    // the directory sits directly in it, not deeper. absolutePath drops the trailing slash.
    EXPECT_EQ(QDir(QString::fromStdString(dir)).absolutePath(),
              QDir(QDir::tempPath()).absoluteFilePath(
                  QDir(QString::fromStdString(dir)).dirName()));
    // This process reaches it through its handle.
    const std::string handle = sld::PrivateTempDirHandlePath();
    // With a start position of 0, rfind tests only for the prefix.
    EXPECT_EQ(handle.rfind("/proc/self/fd/", 0), 0u) << handle;
    struct stat viaHandle {};
    // Entries in /proc/self/fd are links, so stat is needed to reach the directory; lstat would
    // describe the link.
    ASSERT_EQ(::stat(handle.c_str(), &viaHandle), 0);
    EXPECT_EQ(viaHandle.st_ino, st.st_ino);
}

TEST(PrivateTempDir, RemovedWithItsContentsAndMadeAnewAfterwards)
{
    const std::string first = sld::PrivateTempDir();
    // With a file inside, a plain rmdir would fail, so removal has to empty the directory first.
    WriteClip(first + kClipName, "RIFF");
    sld::RemovePrivateTempDir();
    struct stat st {};
    EXPECT_NE(::lstat(first.c_str(), &st), 0);
    const std::string second = sld::PrivateTempDir();
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(::lstat(second.c_str(), &st), 0);
}

TEST(CreateFileExclusive, MakesAnOwnerOnlyFile)
{
    const std::string path = ClipPath();
    WriteClip(path, "RIFF....AVI ");
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Contents(path), "RIFF....AVI ");
}

// Writes `text` into a new file of the private directory, as an item does.
sld::TPrivateFileName WritePrivate(const std::string& text)
{
    sld::TPrivateFileName made;
    sld::TExclusiveFile file(sld::CreatePrivateFile(kClipName, made));
    file.Write(text.data(), text.size());
    file.Close();
    return made;
}

// An entry that no live file of ours holds (a clip whose removal failed) is
// replaced under the same name.
TEST(CreatePrivateFile, ReplacesALeftoverUnderItsName)
{
    const std::string path = ClipPath();
    // Longer than its replacement on purpose: overwriting without truncating would leave
    // "secondclip, longer".
    WriteFile(path, "first clip, longer");
    sld::TPrivateFileName made = WritePrivate("second");
    // The plain name comes back, without the _2 suffix that a second live clip gets.
    EXPECT_EQ(made.name, kClipName);
    EXPECT_EQ(made.location + "/", sld::PrivateTempDir() + kClipName + std::string("/"));
    EXPECT_EQ(Contents(path), "second");
    EXPECT_EQ(Contents(made.path), "second");
    EXPECT_TRUE(sld::DeletePrivateFile(made));
}

// A file of an earlier private directory is not removed from a later one
// that holds a file of the same name.
TEST(DeletePrivateFile, LeavesTheFileOfALaterDirectory)
{
    sld::TPrivateFileName old = WritePrivate("old");
    sld::RemovePrivateTempDir();
    sld::TPrivateFileName current = WritePrivate("current");
    // Without equal names the refusal below would prove nothing.
    ASSERT_EQ(current.name, old.name);
    // The record is bound to the directory it was made in; matching by name alone would delete the
    // current clip.
    EXPECT_FALSE(sld::DeletePrivateFile(old));
    EXPECT_EQ(Contents(current.path), "current");
    EXPECT_TRUE(sld::DeletePrivateFile(current));
    EXPECT_FALSE(sld::DeletePrivateFile(current)); // already gone
}

// A link planted under the clip's name is replaced, never written through,
// whether its target exists or not.
struct PlantedLink {
    const char* name;
    bool targetExists;
};

void PrintTo(const PlantedLink& l, std::ostream* os) { *os << l.name; }

class CreatePrivateFileLink : public testing::TestWithParam<PlantedLink> {};

TEST_P(CreatePrivateFileLink, IsNotFollowed)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const std::string victim = elsewhere.filePath("victim").toStdString();
    if (GetParam().targetExists)
        WriteFile(victim, "the victim's file");
    const std::string path = ClipPath();
    ::unlink(path.c_str());
    // symlink fails on a taken name, hence the unlink before it, whose own failure on a free name
    // does not matter.
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);

    sld::TPrivateFileName made = WritePrivate("clip");

    struct stat st {};
    // lstat examines the entry itself; stat would follow a surviving link and report its target as
    // a regular file.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(Contents(path), "clip");
    if (GetParam().targetExists)
        EXPECT_EQ(Contents(victim), "the victim's file");
    else
        EXPECT_NE(::lstat(victim.c_str(), &st), 0) << "the link's target was created";
    sld::DeletePrivateFile(made);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CreatePrivateFileLink,
                         testing::Values(PlantedLink{"ToAnExistingFile", true},
                                         PlantedLink{"Dangling", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Outside our private directory a taken name is somebody else's file.
TEST(CreateFileExclusive, LeavesATakenNameOutsideThePrivateDirectory)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const std::string path = elsewhere.filePath(kClipName).toStdString();
    WriteFile(path, "not ours");
    try {
        sld::TExclusiveFile file(path);
        FAIL() << "created over an existing file";
    } catch (const sld::EFCreateError& e) {
        // The message ends with the system's text for EEXIST.
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + path + "\". File exists");
    }
    EXPECT_EQ(Contents(path), "not ours");
}

// An item without a temporary directory has an empty file name.
TEST(CreateFileExclusive, RaisesForAnEmptyOrUnreachablePath)
{
    EXPECT_THROW(sld::CreateFileExclusive(""), sld::EFCreateError);
    try {
        // The directory path ends in a slash, so this names a file in a subdirectory that was
        // never made, and opening it gives ENOENT.
        sld::CreateFileExclusive(sld::PrivateTempDir() + "missing/" + kClipName);
        FAIL() << "created in a missing directory";
    } catch (const sld::EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
            << e.what();
    }
}

TEST(WriteAll, RaisesOnAFullDevice)
{
    // This device opens normally but fails writes with ENOSPC, which stands in for a full disk.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    try {
        sld::WriteAll(fd, "RIFF", 4);
        // ADD_FAILURE carries on where FAIL would return, so the descriptor still gets closed.
        ADD_FAILURE() << "nothing raised";
    } catch (const sld::EWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Stream write error. No space left on device");
    }
    ::close(fd);
}

TEST(DeleteFileA, DeletesAndReportsWithoutRaising)
{
    const std::string path = ClipPath();
    WriteClip(path, "RIFF");
    EXPECT_TRUE(sld::DeleteFileA(path));
    struct stat st {};
    EXPECT_NE(::lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(sld::DeleteFileA(path)); // already gone
    // An empty name is reported as false too, not raised.
    EXPECT_FALSE(sld::DeleteFileA(""));
}

TEST(DeleteFileA, RemovesALinkNotItsTarget)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const std::string victim = elsewhere.filePath("victim").toStdString();
    WriteFile(victim, "the victim's file");
    const std::string path = ClipPath();
    ::unlink(path.c_str());
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    EXPECT_TRUE(sld::DeleteFileA(path));
    EXPECT_EQ(Contents(victim), "the victim's file");
}
