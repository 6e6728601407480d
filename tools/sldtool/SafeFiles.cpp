/*
 * Reads input files and writes a target folder's files through descriptors, so that checks apply
 * to the file actually opened and not to whatever its path names later. Reading runs through
 * ReadChecked: open, kind, size, folder rule, then the bytes. Writing runs through TTargetDir,
 * which holds the folder open, and a TOutFile per file, which fills a temporary name and takes the
 * real one in Close(). A TOutFile destroyed without a completed Close() removes its temporary
 * file. Failures are thrown as InputError with the path.
 */
#include "SafeFiles.h"

#include "Command.h"
#include "OutputFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sldtool {
namespace {

std::string SystemMessage(int err)
{
    return std::error_code(err, std::generic_category()).message();
}

// The path in the file system's own encoding, for the system calls; messages use toStdString()
// instead.
std::string Local(const QString& s) { return QFile::encodeName(s).toStdString(); }

// Closes a descriptor when the scope ends.
class TFd {
public:
    explicit TFd(int fd) : m_fd(fd) {}
    // The source is left with -1, so only one of the two closes the descriptor. OpenRegular relies
    // on this to hand its descriptor out.
    TFd(TFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    ~TFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The link case arises only for output names, which are looked at without following links; the
// status of an opened input is that of the link's target.
const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "not a regular file";
}

// The path the open file really has: what /proc says of the descriptor,
// else the path with its links resolved.
std::string OpenedPath(int fd, const std::string& given)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so one byte is kept back for it.
    const ssize_t n = ::readlink(link, buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = 0;
        return buf;
    }
    // An empty result means the path could not be resolved, and Inside() then answers false. The
    // buffer comes from realpath and has to be freed; freeing null does nothing.
    char* real = ::realpath(given.c_str(), nullptr);
    std::string out = real ? real : "";
    std::free(real);
    return out;
}

// Both paths must be resolved already, as this compares text only. For the folder /a/show,
// /a/show/x.bmp is inside; /a/showcase/x.bmp is not, because the character after the prefix must
// be a slash, and neither is the folder itself.
bool Inside(const std::string& path, const std::string& folder)
{
    // The root already ends in its slash, so the test below would look for a second one and refuse
    // /x.
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// size is what fstat reported. The result can be shorter, if the file shrank, but never longer:
// bytes added meanwhile are not read.
QByteArray ReadOpened(int fd, const std::string& shown, std::int64_t size)
{
    QByteArray bytes;
    bytes.resize(qsizetype(size));
    std::int64_t done = 0;
    while (done < size) {
        // A read may deliver less than asked for, so the loop goes on from done until size is
        // reached.
        const ssize_t n = ::read(fd, bytes.data() + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw InputError("cannot read " + shown + ": " + SystemMessage(errno));
        if (n == 0)
            break;  // it shrank meanwhile: what is there
        done += n;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

// The regular file at path, opened, with its status; InputError with the
// reason otherwise.
TFd OpenRegular(const QString& path, struct stat& st)
{
    const std::string shown = path.toStdString();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below like any file that is not a regular one.
    TFd fd(::open(Local(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        throw InputError("cannot read " + shown + ": " + SystemMessage(errno));
    // Asked of the descriptor and not of the path, so the status belongs to the file that will be
    // read even if the path is replaced in between.
    if (::fstat(fd.get(), &st) != 0)
        throw InputError("cannot read " + shown + ": " + SystemMessage(errno));
    if (!S_ISREG(st.st_mode))
        throw InputError("cannot read " + shown + ": it is " + KindOf(st.st_mode) + ", and only regular files are read");
    return fd;
}

// A null rule means no folder check. The file is opened once and the same descriptor serves the
// checks and the reading.
QByteArray ReadChecked(const QString& path, const TInputRule* rule, std::int64_t maxBytes)
{
    const std::string shown = path.toStdString();
    struct stat st {};
    const TFd fd = OpenRegular(path, st);
    // Checked before ReadOpened sets aside a buffer of this size.
    if (st.st_size > maxBytes)
        throw InputError("cannot read " + shown + ": it is " + std::to_string(st.st_size) + " bytes, more than the " +
                         std::to_string(maxBytes) + " that a record can hold");
    if (rule && !rule->allowOutside) {
        // The folder is resolved as well, since the file's path comes back without links and the
        // two would not match otherwise. A folder that cannot be resolved gives an empty string,
        // which refuses the file.
        char* folder = ::realpath(Local(rule->folder).c_str(), nullptr);
        const std::string realFolder = folder ? folder : "";
        std::free(folder);
        const std::string real = OpenedPath(fd.get(), Local(path));
        if (realFolder.empty() || !Inside(real, realFolder))
            throw InputError("cannot read " + shown + ": it lies outside the manifest's folder " + realFolder +
                             (real != Local(path) ? " (it is " + real + " once links are resolved)" : std::string()) +
                             "; pack reads files outside it only with --allow-outside");
    }
    return ReadOpened(fd.get(), shown, st.st_size);
}

} // namespace

QByteArray ReadInputFile(const QString& path, const TInputRule& rule, std::int64_t maxBytes)
{
    return ReadChecked(path, &rule, maxBytes);
}

QByteArray ReadRegularFile(const QString& path, std::int64_t maxBytes)
{
    return ReadChecked(path, nullptr, maxBytes);
}

void RequireRegularFile(const QString& path)
{
    struct stat st {};
    // The returned descriptor closes at the end of this statement; only the exceptions matter
    // here.
    OpenRegular(path, st);
}

// One file of the target folder, open for writing: made under a temporary
// name beside it (".NAME.XXXXXX") and renamed over NAME once it is whole, so
// a failure or Ctrl+C leaves no cut file under NAME (the signal handler of
// OutputFile.h removes the temporary one).
class TTargetDir::TOutFile {
public:
    // Borrows the folder's descriptor, so the TTargetDir must outlive this object.
    TOutFile(const TTargetDir& dir, const QString& name)
        : m_dirFd(dir.m_fd), m_name(Local(name)), m_shown(QDir(dir.m_path).filePath(name).toStdString())
    {
        // A name not yet there passes, and so does a regular file, which Close() will replace. The
        // link itself is looked at, not its target, so a link to a regular file is refused too.
        struct stat st {};
        if (::fstatat(dir.m_fd, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
            Refuse(st.st_mode);
        // A temporary name already taken only costs an attempt and a new suffix; any other error
        // ends the loop at once.
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_temp = "." + m_name + "." + RandomSuffix();
            // O_EXCL and O_NOFOLLOW: never an existing file, nor through a link.
            m_fd = ::openat(dir.m_fd, m_temp.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            if (m_fd < 0 && errno != EEXIST)
                throw InputError("cannot write " + m_shown + ": " + SystemMessage(errno));
        }
        if (m_fd < 0)
            throw InputError("cannot write " + m_shown + ": " + SystemMessage(EEXIST));
        // The signal handler removes by path and not relative to the folder's descriptor, so it is
        // given an absolute one.
        m_slot = RememberTempFile(QFile::encodeName(QDir(dir.m_path).absoluteFilePath(QFile::decodeName(m_temp.c_str()))));
    }
    ~TOutFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Until Close() has renamed it, the file still has its temporary name. It is removed
        // before the slot is given up, so a signal in between still finds it listed.
        if (!m_done)
            ::unlinkat(m_dirFd, m_temp.c_str(), 0);
        ForgetTempFile(m_slot);
    }
    TOutFile(const TOutFile&) = delete;
    TOutFile& operator=(const TOutFile&) = delete;

    void Write(const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            // A write that takes nothing sets no error number, so it is reported as a full disk;
            // going on could loop for ever.
            if (n <= 0)
                throw InputError("cannot write " + m_shown + ": " + SystemMessage(n < 0 ? errno : ENOSPC));
            data += n;
            size -= std::size_t(n);
        }
    }
    // Closes the file and puts it in place: renamed over NAME, which the
    // rename replaces without following, should a link have come there
    // since the look.
    void Close()
    {
        // The member is cleared before closing, so the destructor does not close the same number
        // again if an exception follows.
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            throw InputError("cannot write " + m_shown + ": " + SystemMessage(errno));
        StopBeforeRenameForTests();
        // Both names are relative to the same open folder, so the rename stays in one directory
        // and swaps the file in a single step.
        if (::renameat(m_dirFd, m_temp.c_str(), m_dirFd, m_name.c_str()) != 0)
            throw InputError("cannot write " + m_shown + ": " + SystemMessage(errno));
        m_done = true;
    }

private:
    [[noreturn]] void Refuse(mode_t mode) const
    {
        throw InputError("will not write " + m_shown + ": it is " + KindOf(mode) +
                         ", and extract neither writes through nor replaces one; remove it or choose another folder");
    }

    static std::string RandomSuffix()
    {
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string suffix;
        // sizeof counts the terminating zero, hence the 1 taken off: the index runs from 0 to 61.
        for (int i = 0; i < 6; ++i)
            suffix += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        return suffix;
    }

    int m_dirFd;
    std::string m_name;
    std::string m_shown;
    std::string m_temp;
    int m_fd = -1;
    int m_slot = -1;
    bool m_done = false;
};

TTargetDir::TTargetDir(const QString& path) : m_path(path)
{
    // Makes missing parent folders as well, and succeeds when the folder is already there.
    if (!QDir(path).mkpath("."))
        throw InputError("cannot make " + path.toStdString());
    // Held for the object's lifetime: files are created and renamed relative to it, so they land
    // in this folder even if its path comes to name another.
    m_fd = ::open(Local(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        throw InputError("cannot open " + path.toStdString() + ": " + SystemMessage(errno));
}

TTargetDir::~TTargetDir()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TTargetDir::Write(const QString& name, std::span<const std::uint8_t> bytes)
{
    TOutFile out(*this, name);
    out.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Needed for the file to appear: without it the destructor would discard what was written.
    out.Close();
}

void TTargetDir::Write(const QString& name, const QByteArray& bytes)
{
    Write(name, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
}

// Writes bytes followed by that many zero bytes, without building them in memory. 150000 zeros go
// out as 65536, 65536 and 18928.
void TTargetDir::Write(const QString& name, std::span<const std::uint8_t> bytes, std::size_t zeros)
{
    TOutFile out(*this, name);
    out.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    static const char kZeros[64 * 1024] = {};
    for (std::size_t left = zeros; left > 0;) {
        const std::size_t n = std::min(left, sizeof kZeros);
        out.Write(kZeros, n);
        left -= n;
    }
    out.Close();
}

// The source is opened before the target's temporary file is made, so an unreadable source creates
// nothing. A read error midway leaves through the destructor of out, and a file already under name
// keeps its content.
void TTargetDir::CopyFrom(const QString& name, const QString& sourcePath)
{
    QFile in(sourcePath);
    if (!in.open(QIODevice::ReadOnly))
        throw InputError("cannot read " + sourcePath.toStdString() + ": " + in.errorString().toStdString());
    TOutFile out(*this, name);
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = in.read(chunk, sizeof chunk);
        if (n < 0)
            throw InputError("cannot read " + sourcePath.toStdString() + ": " + in.errorString().toStdString());
        if (n == 0)
            break;
        out.Write(chunk, std::size_t(n));
    }
    out.Close();
}

} // namespace sldtool
