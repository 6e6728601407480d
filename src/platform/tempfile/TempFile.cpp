#include "platform/tempfile/TempFile.h"

#include <QDir>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ctime>
#include <unistd.h>

namespace sld {
namespace {

// The directory's path lives in a fixed buffer, not a std::string, so the
// signal handler can read it without touching the heap. Its first byte is
// set last when the directory is made and cleared first when it is removed.
constexpr std::size_t kPathMax = 4096;
char g_dir[kPathMax];
// Only the process that made the directory removes it: a forked child that
// exits must not take its parent's directory away.
std::atomic<pid_t> g_owner{0};
std::mutex g_mutex;
bool g_hooksInstalled = false;
// Our directory, open and locked (flock) for as long as it exists: a lock
// that no process holds marks a directory whose player was killed.
int g_lockFd = -1;
struct sigaction g_oldTerm;
struct sigaction g_oldInt;
struct sigaction g_oldHup;

std::string SystemMessage(int err)
{
    return std::error_code(err, std::generic_category()).message();
}

// Removes every entry of the directory, then the directory. Uses only
// async-signal-safe calls (open, getdents64, unlinkat, rmdir, close), as it
// also runs from the signal handler. We create files only, so one level is
// all there is; a stray subdirectory is tried with AT_REMOVEDIR.
void RemoveDirSafe(const char* dir)
{
    int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        alignas(8) char buf[4096];
        for (;;) {
            long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
            if (n <= 0)
                break;
            bool removed = false;
            for (long pos = 0; pos < n;) {
                struct Entry {
                    ino64_t d_ino;
                    off64_t d_off;
                    unsigned short d_reclen;
                    unsigned char d_type;
                    char d_name[1];
                };
                const auto* e = reinterpret_cast<const Entry*>(buf + pos);
                if (e->d_reclen == 0)
                    break;
                pos += e->d_reclen;
                const char* name = e->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;
                if (::unlinkat(fd, name, 0) == 0 || ::unlinkat(fd, name, AT_REMOVEDIR) == 0)
                    removed = true;
            }
            // Entries were removed while listing: start over from the top so
            // none is missed; stop once a pass removes nothing.
            if (removed)
                ::lseek(fd, 0, SEEK_SET);
            else if (n < static_cast<long>(sizeof buf) / 2)
                break;
        }
        ::close(fd);
    }
    ::rmdir(dir);
}

void RemoveOwnedDir()
{
    if (g_dir[0] == 0 || g_owner.load() != ::getpid())
        return;
    char copy[kPathMax];
    std::memcpy(copy, g_dir, kPathMax);
    g_dir[0] = 0;
    RemoveDirSafe(copy);
    if (g_lockFd >= 0) {
        ::close(g_lockFd);
        g_lockFd = -1;
    }
}

extern "C" void OnTerminate(int sig)
{
    const int saved = errno;
    RemoveOwnedDir();
    errno = saved;
    // The handler was installed with SA_RESETHAND and SA_NODEFER, so the
    // default action is back and raising the signal again ends the process
    // the way it would have ended without us.
    ::raise(sig);
}

extern "C" void OnExit()
{
    std::lock_guard lock(g_mutex);
    RemoveOwnedDir();
}

// Installs our handler only where the signal still has its default action:
// a signal the parent chose to ignore (nohup) or one the program handles
// itself is left alone.
void HookSignal(int sig, struct sigaction* old)
{
    if (::sigaction(sig, nullptr, old) != 0 || old->sa_handler != SIG_DFL
        || (old->sa_flags & SA_SIGINFO))
        return;
    struct sigaction sa {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(sig, &sa, nullptr);
}

void InstallHooks()
{
    if (g_hooksInstalled)
        return;
    g_hooksInstalled = true;
    std::atexit(OnExit);
    HookSignal(SIGTERM, &g_oldTerm);
    HookSignal(SIGINT, &g_oldInt);
    // A closed terminal or an ended session sends SIGHUP.
    HookSignal(SIGHUP, &g_oldHup);
}

std::string SystemTempBase()
{
    std::string base = QDir::tempPath().toStdString();
    if (base.empty())
        base = "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

// The private directory without its trailing '/', or "" when none is made.
std::string CurrentDir()
{
    std::lock_guard lock(g_mutex);
    if (g_dir[0] == 0 || g_owner.load() != ::getpid())
        return {};
    return g_dir;
}

std::string ParentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    std::string parent = path.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    return parent;
}

// True for the names mkdtemp gives our template: "sldplay-" and six
// letters or digits.
bool IsPrivateDirName(const char* name)
{
    if (std::strncmp(name, "sldplay-", 8) != 0 || std::strlen(name) != 14)
        return false;
    for (const char* c = name + 8; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

// Directories left behind by players that could not clean up (killed, or
// the machine stopped) are removed: ours, mode 0700, not changed for a
// while (one being made right now is not yet locked), and with no process
// holding their lock. They go as our own does at exit, through the
// directory opened without following links, so nothing outside is touched.
void SweepLeftDirs(const std::string& base)
{
    constexpr time_t kQuietSeconds = 60;
    DIR* list = ::opendir(base.c_str());
    if (!list)
        return;
    const int baseFd = ::dirfd(list);
    // Listed first: the directory changes while they are removed.
    std::vector<std::string> left;
    while (const dirent* e = ::readdir(list))
        if (IsPrivateDirName(e->d_name))
            left.emplace_back(e->d_name);
    const time_t now = ::time(nullptr);
    for (const std::string& name : left) {
        const int fd = ::openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        const bool stale = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                           (st.st_mode & 07777) == S_IRWXU &&
                           now - st.st_mtime >= kQuietSeconds &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale)
            RemoveDirSafe((base + '/' + name).c_str());
        ::close(fd);
    }
    ::closedir(list);
}

} // namespace

std::string PrivateTempDir()
{
    std::lock_guard lock(g_mutex);
    if (g_dir[0] != 0 && g_owner.load() == ::getpid())
        return std::string(g_dir) + '/';

    const std::string base = SystemTempBase();
    static std::once_flag swept;
    std::call_once(swept, [&] { SweepLeftDirs(base); });
    std::string templ = base + "/sldplay-XXXXXX";
    if (templ.size() >= kPathMax)
        return {};
    char buf[kPathMax];
    std::memcpy(buf, templ.c_str(), templ.size() + 1);
    if (::mkdtemp(buf) == nullptr)
        return {};
    // mkdtemp asks for 0700 but the umask may take bits away; the process
    // itself needs all three.
    struct stat st {};
    if (::chmod(buf, S_IRWXU) != 0 || ::lstat(buf, &st) != 0 || !S_ISDIR(st.st_mode)) {
        ::rmdir(buf);
        return {};
    }
    // Held until the directory goes; a killed process lets go of it.
    const int lockFd = ::open(buf, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (lockFd >= 0)
            ::close(lockFd);
        ::rmdir(buf);
        return {};
    }
    if (g_lockFd >= 0)
        ::close(g_lockFd);
    g_lockFd = lockFd;
    InstallHooks();
    g_owner.store(::getpid());
    std::memcpy(g_dir + 1, buf + 1, templ.size());
    g_dir[0] = buf[0];
    return std::string(g_dir) + '/';
}

void RemovePrivateTempDir()
{
    std::lock_guard lock(g_mutex);
    RemoveOwnedDir();
}

int CreateFileExclusive(const std::string& path)
{
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const std::string privateDir = CurrentDir();
    const bool inPrivateDir = !privateDir.empty() && ParentOf(path) == privateDir;
    // No other user can enter the private directory, so one removal of a
    // stale entry is enough; the extra round only covers our own threads.
    for (int attempt = 0;; ++attempt) {
        int fd = ::open(path.c_str(), flags, S_IRUSR | S_IWUSR);
        if (fd >= 0)
            return fd;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err == EEXIST && inPrivateDir && attempt < 2 && ::unlink(path.c_str()) == 0)
            continue;
        throw EFCreateError("Cannot create file \"" + path + "\". " + SystemMessage(err));
    }
}

void WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EWriteError("Stream write error. " + SystemMessage(errno));
        }
        if (n == 0)
            throw EWriteError("Stream write error. " + SystemMessage(ENOSPC));
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

TExclusiveFile::TExclusiveFile(const std::string& path)
    : m_fd(CreateFileExclusive(path))
{
}

TExclusiveFile::~TExclusiveFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TExclusiveFile::Write(const void* data, std::size_t size)
{
    if (m_fd < 0)
        throw EWriteError("Stream write error. " + SystemMessage(EBADF));
    WriteAll(m_fd, data, size);
}

void TExclusiveFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried; the error itself may be a delayed write failure.
    if (::close(fd) != 0 && errno != EINTR)
        throw EWriteError("Stream write error. " + SystemMessage(errno));
}

bool DeleteFileA(const std::string& path)
{
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

} // namespace sld
