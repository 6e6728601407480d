// tempfile-probe MODE
//   return | exit | wait : makes the private directory with a clip file in
//       it, prints the directory's path, then waits for a line on stdin and
//       returns from main (return), calls std::exit from a nested call
//       (exit), or waits for a signal (wait).
//   fork : as return, but first a forked child that exits normally must
//       leave the directory in place; prints "kept" or "lost" second.
//   fullfs : makes the directory on a 64 KiB file system (a tmpfs in a
//       private mount namespace when one can be mounted, else a 64 KiB file
//       size limit), prints "tmpfs" or "rlimit", the directory, then
//       "raised: <message>" when writing 1 MiB raises, and returns.
#include "platform/tempfile/TempFile.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kClipName[] = "DEMOTMP_$!$.AVI";

std::string MakeDirWithClip()
{
    const std::string dir = sld::PrivateTempDir();
    if (dir.empty()) {
        std::puts("no directory");
        std::exit(4);
    }
    sld::TPrivateFileName made;
    sld::TExclusiveFile clip(sld::CreatePrivateFile(kClipName, made));
    clip.Write("RIFF", 4);
    clip.Close();
    return dir;
}

void WaitForLine()
{
    std::string line;
    std::getline(std::cin, line);
}

[[noreturn]] [[gnu::noinline]] void ExitFromDeep() { std::exit(0); }

bool WriteToProc(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// A 64 KiB tmpfs over a fresh directory under $TMPDIR, in a mount namespace
// of our own (as root directly, else as root of a new user namespace).
bool MountTinyTmpfs(const std::string& where)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        WriteToProc("/proc/self/setgroups", "deny");
        if (!WriteToProc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteToProc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    ::mkdir(where.c_str(), 0700);
    return ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
}

int FullFileSystem()
{
    const char* base = std::getenv("TMPDIR");
    const std::string tiny = std::string(base ? base : "/tmp") + "/tiny";
    if (MountTinyTmpfs(tiny)) {
        ::setenv("TMPDIR", tiny.c_str(), 1);
        std::puts("tmpfs");
    } else {
        // Past the limit write() fails with EFBIG once SIGXFSZ is ignored.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 5;
        std::puts("rlimit");
    }
    const std::string dir = sld::PrivateTempDir();
    std::printf("%s\n", dir.c_str());
    const std::vector<char> clip(1024 * 1024, 'x');
    try {
        sld::TPrivateFileName made;
        sld::TExclusiveFile file(sld::CreatePrivateFile(kClipName, made));
        file.Write(clip.data(), clip.size());
        file.Close();
    } catch (const sld::EWriteError& e) {
        std::printf("raised: %s\n", e.what());
        return 0;
    }
    std::puts("nothing raised");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "fullfs")
        return FullFileSystem();
    if (mode != "return" && mode != "exit" && mode != "wait" && mode != "fork") {
        std::fputs("usage: tempfile-probe return|exit|wait|fork|fullfs\n", stderr);
        return 2;
    }
    const std::string dir = MakeDirWithClip();
    std::printf("%s\n", dir.c_str());
    if (mode == "fork") {
        const pid_t child = ::fork();
        if (child == 0)
            std::exit(0);
        int status = 0;
        ::waitpid(child, &status, 0);
        struct stat st {};
        std::puts(::lstat(dir.c_str(), &st) == 0 ? "kept" : "lost");
    }
    if (mode == "wait") {
        for (;;)
            ::pause();
    }
    WaitForLine();
    if (mode == "exit")
        ExitFromDeep();
    return 0;
}
