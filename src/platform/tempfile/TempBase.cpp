#include "platform/tempfile/TempBase.h"

#include "platform/log/Log.h"

#include <QDir>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sld::tempfile {
namespace {

std::string SystemMessage(int err)
{
    return std::error_code(err, std::generic_category()).message();
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string SystemTempPath()
{
    const std::string base = QDir::tempPath().toStdString();
    return base.empty() ? std::string("/tmp") : WithoutTrailingSlash(base);
}

// A directory only this user may change: ours, and no write bit for the
// group or the others.
bool OwnedAndClosed(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

TTempBase Opened(const std::string& path, int flags)
{
    TTempBase base;
    base.path = path;
    base.fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    if (base.fd < 0)
        base.why = path + ": " + SystemMessage(errno);
    return base;
}

// $XDG_RUNTIME_DIR when it is an absolute path to a directory of ours that
// nobody else may write to; else "<cache>/sldplay-runtime", made 0700.
TTempBase OpenRuntimeBase()
{
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
        TTempBase base = Opened(WithoutTrailingSlash(xdg), 0);
        struct stat st {};
        if (base.fd >= 0 && ::fstat(base.fd, &st) == 0 && OwnedAndClosed(st))
            return base;
        if (base.fd >= 0)
            ::close(base.fd);
        qCWarning(lcSldplay, "The runtime directory %s is not this user's alone; it is not used.", xdg);
    }
    std::string cache;
    if (const char* xdgCache = std::getenv("XDG_CACHE_HOME"); xdgCache && xdgCache[0] == '/')
        cache = WithoutTrailingSlash(xdgCache);
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        cache = WithoutTrailingSlash(home) + "/.cache";
    else
        return {-1, {}, "no runtime directory, and no home directory for one of our own"};
    const std::string own = cache + "/sldplay-runtime";
    QDir().mkpath(QString::fromStdString(cache));
    if (::mkdir(own.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return {-1, own, own + ": " + SystemMessage(errno)};
    // Not through a link: the directory must be the one we made or made before.
    TTempBase base = Opened(own, O_NOFOLLOW);
    struct stat st {};
    if (base.fd >= 0 && (::fstat(base.fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
                         ::fchmod(base.fd, S_IRWXU) != 0)) {
        ::close(base.fd);
        return {-1, own, own + " is not a directory of this user's"};
    }
    return base;
}

} // namespace

TTempBase OpenTempBase()
{
    TTempBase base = Opened(SystemTempPath(), 0);
    if (base.fd < 0)
        return base;
    struct stat st {};
    if (::fstat(base.fd, &st) != 0) {
        base.why = base.path + ": " + SystemMessage(errno);
        ::close(base.fd);
        base.fd = -1;
        return base;
    }
    // Without the sticky bit anyone may rename or remove what another user
    // made there, our private directory included.
    if ((st.st_mode & S_IWOTH) == 0 || (st.st_mode & S_ISVTX) != 0)
        return base;
    ::close(base.fd);
    TTempBase runtime = OpenRuntimeBase();
    qCWarning(lcSldplay,
              "The temporary directory %s is writable by everyone without the sticky bit, so another user "
              "could replace the clip's directory there; it is made in %s instead.",
              base.path.c_str(), runtime.fd >= 0 ? runtime.path.c_str() : "no other directory (none usable)");
    return runtime;
}

bool IsPrivateDirName(const char* name)
{
    if (std::strncmp(name, "sldplay-", 8) != 0 || std::strlen(name) != 14)
        return false;
    for (const char* c = name + 8; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

// We create files only, so one level is all there is; a stray
// subdirectory is tried with AT_REMOVEDIR.
void RemoveDirAt(int baseFd, const char* name, int dirFd)
{
    if (dirFd < 0)
        return;
    ::lseek(dirFd, 0, SEEK_SET);
    alignas(8) char buf[4096];
    for (;;) {
        long n = ::syscall(SYS_getdents64, dirFd, buf, sizeof buf);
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
            const char* entry = e->d_name;
            if (entry[0] == '.' && (entry[1] == 0 || (entry[1] == '.' && entry[2] == 0)))
                continue;
            if (::unlinkat(dirFd, entry, 0) == 0 || ::unlinkat(dirFd, entry, AT_REMOVEDIR) == 0)
                removed = true;
        }
        // Entries were removed while listing: start over from the top so
        // none is missed; stop once a pass removes nothing.
        if (removed)
            ::lseek(dirFd, 0, SEEK_SET);
        else if (n < static_cast<long>(sizeof buf) / 2)
            break;
    }
    // The name goes only while it still is our directory: one renamed away
    // stays (empty) where it was taken, and what was put in its place is not
    // ours to remove.
    struct stat ours {};
    struct stat named {};
    if (baseFd >= 0 && ::fstat(dirFd, &ours) == 0 &&
        ::fstatat(baseFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ours.st_dev == named.st_dev &&
        ours.st_ino == named.st_ino)
        ::unlinkat(baseFd, name, AT_REMOVEDIR);
}

// Directories left behind by players that could not clean up (killed, or
// the machine stopped): ours, mode 0700, not changed for a while (one being
// made right now is not yet locked), and with no process holding their
// lock. They go as our own does at exit, through the directory opened
// without following links, so nothing outside is touched.
void SweepLeftDirs(int baseFd)
{
    constexpr time_t kQuietSeconds = 60;
    const int listFd = ::openat(baseFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!list) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    // Listed first: the directory changes while they are removed.
    std::vector<std::string> left;
    while (const dirent* e = ::readdir(list))
        if (IsPrivateDirName(e->d_name))
            left.emplace_back(e->d_name);
    ::closedir(list);
    const time_t now = ::time(nullptr);
    for (const std::string& name : left) {
        const int fd = ::openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        const bool stale = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                           (st.st_mode & 07777) == S_IRWXU && now - st.st_mtime >= kQuietSeconds &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale) {
            qCDebug(lcSldplay, "Removing %s, left by a player that could not clean up", name.c_str());
            RemoveDirAt(baseFd, name.c_str(), fd);
        }
        ::close(fd);
    }
}

} // namespace sld::tempfile
