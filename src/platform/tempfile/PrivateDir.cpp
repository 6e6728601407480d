// The private directory's life: made once, used through its open handle,
// removed with the process.
#include "platform/tempfile/TempBase.h"
#include "platform/tempfile/TempFile.h"

#include "platform/log/Log.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sld {
namespace {

using tempfile::TTempBase;

// What the signal handler needs lives in fixed storage, not in strings, so
// it can read it without touching the heap. g_dirFd is set last when the
// directory is made and cleared first when it is removed.
constexpr std::size_t kPathMax = 4096;
char g_location[kPathMax];  // where it was made, without the trailing '/'
char g_name[16];            // its name in the base directory
std::atomic<int> g_dirFd{-1};  // the directory, open and locked (flock)
int g_baseFd = -1;          // the directory it was made in, open
// Only the process that made the directory removes it: a forked child that
// exits must not take its parent's directory away.
std::atomic<pid_t> g_owner{0};

std::mutex g_mutex;
std::string g_handlePath;           // "/proc/self/fd/N/", or the location
std::uint64_t g_generation = 0;     // counts the directories made
std::set<std::string> g_liveNames;  // names held by files made in this one
bool g_hooksInstalled = false;
std::string g_lastWhy;              // why the last attempt failed

std::string SystemMessage(int err)
{
    return std::error_code(err, std::generic_category()).message();
}

void RemoveOwnedDir()
{
    const int fd = g_dirFd.load();
    if (fd < 0 || g_owner.load() != ::getpid())
        return;
    g_dirFd.store(-1);
    tempfile::RemoveDirAt(g_baseFd, g_name, fd);
    // Closing lets go of the lock.
    ::close(fd);
    if (g_baseFd >= 0)
        ::close(g_baseFd);
    g_baseFd = -1;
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
void HookSignal(int sig)
{
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO))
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
    HookSignal(SIGTERM);
    HookSignal(SIGINT);
    // A closed terminal or an ended session sends SIGHUP.
    HookSignal(SIGHUP);
}

bool Owned() { return g_dirFd.load() >= 0 && g_owner.load() == ::getpid(); }

// "sldplay-" and six random letters and digits, made 0700 relative to the
// base; the name is tried afresh while it is taken.
bool MakeDirIn(int baseFd, char (&name)[16])
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
            return false;
        std::memcpy(name, "sldplay-", 8);
        for (int i = 0; i < 6; ++i)
            name[8 + i] = kChars[random[i] % (sizeof kChars - 1)];
        name[14] = 0;
        if (::mkdirat(baseFd, name, S_IRWXU) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// The path through the handle, checked to reach the directory; without
// /proc, the directory's path.
std::string HandlePathFor(int fd, const std::string& location)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d/", fd);
    struct stat viaProc {};
    struct stat ours {};
    if (::stat(proc, &viaProc) == 0 && ::fstat(fd, &ours) == 0 && viaProc.st_dev == ours.st_dev &&
        viaProc.st_ino == ours.st_ino)
        return proc;
    qCWarning(lcSldplay, "No /proc here: the clip is opened by its path under %s", location.c_str());
    return location + '/';
}

// Makes the directory; called with g_mutex held.
bool MakePrivateDir()
{
    static std::once_flag swept;
    TTempBase base = tempfile::OpenTempBase();
    if (base.fd < 0) {
        g_lastWhy = base.why;
        return false;
    }
    std::call_once(swept, [&] { tempfile::SweepLeftDirs(base.fd); });
    char name[16];
    if (base.path.size() + sizeof name >= kPathMax || !MakeDirIn(base.fd, name)) {
        g_lastWhy = base.path + ": " + SystemMessage(errno);
        ::close(base.fd);
        return false;
    }
    // Not through a link; and mkdirat asks for 0700 but the umask may take
    // bits away, while the process itself needs all three. Held locked until
    // the directory goes; a killed process lets go of it.
    const int fd = ::openat(base.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || ::fchmod(fd, S_IRWXU) != 0 ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        g_lastWhy = base.path + "/" + name + ": " + SystemMessage(errno);
        if (fd >= 0)
            ::close(fd);
        ::unlinkat(base.fd, name, AT_REMOVEDIR);
        ::close(base.fd);
        return false;
    }
    const std::string location = base.path + "/" + name;
    std::memcpy(g_location, location.c_str(), location.size() + 1);
    std::memcpy(g_name, name, sizeof name);
    g_baseFd = base.fd;
    g_handlePath = HandlePathFor(fd, location);
    g_liveNames.clear();
    ++g_generation;
    InstallHooks();
    g_owner.store(::getpid());
    g_dirFd.store(fd);
    return true;
}

bool EnsurePrivateDir()
{
    return Owned() || MakePrivateDir();
}

// "<stem>_<n><ext>" for `name` = "<stem><ext>", the extension from the last dot.
std::string Numbered(const std::string& name, int n)
{
    if (n == 1)
        return name;
    const auto dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    return stem + "_" + std::to_string(n) + ext;
}

} // namespace

void HookPrivateTempDirCleanup()
{
    std::lock_guard lock(g_mutex);
    InstallHooks();
}

std::string PrivateTempDir()
{
    std::lock_guard lock(g_mutex);
    return EnsurePrivateDir() ? std::string(g_location) + '/' : std::string();
}

std::string PrivateTempDirHandlePath()
{
    std::lock_guard lock(g_mutex);
    return EnsurePrivateDir() ? g_handlePath : std::string();
}

void RemovePrivateTempDir()
{
    std::lock_guard lock(g_mutex);
    RemoveOwnedDir();
    g_liveNames.clear();
}

int CreatePrivateFile(const std::string& name, TPrivateFileName& made)
{
    constexpr int kMaxNumber = 999;
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    std::lock_guard lock(g_mutex);
    if (!EnsurePrivateDir())
        throw EFCreateError("Cannot create file \"" + name + "\". No private temporary directory: " + g_lastWhy);
    const int dirFd = g_dirFd.load();
    int n = 1;
    while (n <= kMaxNumber && g_liveNames.count(Numbered(name, n)))
        ++n;
    if (n > kMaxNumber)
        throw EFCreateError("Cannot create file \"" + std::string(g_location) + "/" + name + "\". " +
                            std::to_string(kMaxNumber) + " files of that name are in use");
    const std::string chosen = Numbered(name, n);
    const std::string location = std::string(g_location) + "/" + chosen;
    // No other user can enter the directory, and no live file of ours holds
    // the name: whatever is there is a leftover, removed once.
    ::unlinkat(dirFd, chosen.c_str(), 0);
    int fd;
    do
        fd = ::openat(dirFd, chosen.c_str(), flags, S_IRUSR | S_IWUSR);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw EFCreateError("Cannot create file \"" + location + "\". " + SystemMessage(errno));
    g_liveNames.insert(chosen);
    made = {chosen, g_handlePath + chosen, location, g_generation};
    return fd;
}

bool DeletePrivateFile(TPrivateFileName& file)
{
    std::lock_guard lock(g_mutex);
    if (file.dir == 0 || file.dir != g_generation || !Owned())
        return false;
    g_liveNames.erase(file.name);
    file.dir = 0;
    return ::unlinkat(g_dirFd.load(), file.name.c_str(), 0) == 0;
}

} // namespace sld
