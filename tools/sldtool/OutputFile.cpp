#include "OutputFile.h"

#include "Command.h"

#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

// The temporary files not yet renamed, for the signal handler: fixed slots
// of plain bytes, as a handler may touch nothing else.
constexpr int kSlots = 8;
char g_tempPaths[kSlots][PATH_MAX];
std::atomic<bool> g_slotUsed[kSlots];

// What each signal did before: the tool's private directory's cleanup
// (which sldtool hooks first), or the default action.
struct sigaction g_previous[NSIG];

void RemoveTempsAndPassOn(int sig)
{
    const int saved = errno;
    for (int i = 0; i < kSlots; ++i)
        if (g_slotUsed[i].load())
            ::unlink(g_tempPaths[i]);
    errno = saved;
    // Installed with SA_RESETHAND and SA_NODEFER: with the action before
    // back, raising the signal again does what it would have done.
    ::sigaction(sig, &g_previous[sig], nullptr);
    ::raise(sig);
}

void InstallHandlers()
{
    static const bool installed = [] {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            ::sigaction(sig, nullptr, &g_previous[sig]);
            // A signal the tool was started with ignored (nohup) stays so.
            if (g_previous[sig].sa_handler == SIG_IGN)
                continue;
            struct sigaction action {};
            action.sa_handler = RemoveTempsAndPassOn;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND | SA_NODEFER;
            ::sigaction(sig, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

int TakeSlot(const QByteArray& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (g_slotUsed[i].load())
            continue;
        std::memcpy(g_tempPaths[i], path.constData(), std::size_t(path.size()) + 1);
        g_slotUsed[i].store(true);
        return i;
    }
    return -1;
}

void FreeSlot(int slot)
{
    if (slot >= 0)
        g_slotUsed[slot].store(false);
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

TOutputFile::TOutputFile(const QString& path, bool stdoutAllowed, TMode mode) : m_path(path), m_mode(mode)
{
    if (path == "-") {
        if (!stdoutAllowed)
            throw UsageError("this command cannot write to stdout (-o -)");
        m_stdout = true;
        if (!m_file.open(stdout, QIODevice::WriteOnly))
            throw InputError("cannot write to stdout: " + m_file.errorString().toStdString());
        return;
    }
    InstallHandlers();
    // A symbolic link stays one: its target is what gets replaced.
    const QFileInfo given(path);
    m_target = given.isSymLink() ? given.symLinkTarget() : path;
    const QFileInfo target(m_target);
    QByteArray temp = QFile::encodeName(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
    // The file is made and named to the handler with the signals held, so
    // none can come in between.
    sigset_t all, before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    const int err = errno;
    if (fd >= 0)
        m_slot = TakeSlot(temp);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0)
        throw InputError("cannot write " + path.toStdString() + ": " + SystemMessage(err));
    m_temp = QFile::decodeName(temp);
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw InputError("cannot write " + path.toStdString() + ": " + m_file.errorString().toStdString());
    }
}

TOutputFile::~TOutputFile()
{
    if (m_stdout || m_committed)
        return;
    m_file.close();
    ::unlink(QFile::encodeName(m_temp).constData());
    FreeSlot(m_slot);
}

void TOutputFile::Commit()
{
    const std::string shown = m_stdout ? std::string("stdout") : m_path.toStdString();
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        throw InputError("cannot write " + shown + ": " + m_file.errorString().toStdString());
    if (m_stdout) {
        m_committed = true;
        return;
    }
    StopBeforeRenameForTests();
    const int fd = int(m_file.handle());
    const mode_t wanted = (m_mode == TMode::Executable ? 0777 : 0666) & ~CurrentUmask();
    if (::fchmod(fd, wanted) != 0 || ::fsync(fd) != 0)
        throw InputError("cannot write " + shown + ": " + SystemMessage(errno));
    m_file.close();
    const QByteArray temp = QFile::encodeName(m_temp);
    if (::rename(temp.constData(), QFile::encodeName(m_target).constData()) != 0)
        throw InputError("cannot write " + shown + ": " + SystemMessage(errno));
    m_committed = true;
    FreeSlot(m_slot);
}

void StopBeforeRenameForTests()
{
    if (std::getenv("SLDTOOL_TEST_STOP_BEFORE_RENAME"))
        std::raise(SIGSTOP);
}

int RememberTempFile(const QByteArray& path)
{
    InstallHandlers();
    sigset_t all, before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    const int slot = TakeSlot(path);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return slot;
}

void ForgetTempFile(int slot)
{
    FreeSlot(slot);
}

void WriteOutputFile(const QString& path, const QByteArray& bytes, bool stdoutAllowed, TOutputFile::TMode mode)
{
    TOutputFile out(path, stdoutAllowed, mode);
    if (out.Device().write(bytes) != bytes.size())
        throw InputError("cannot write " + path.toStdString() + ": " + out.Device().errorString().toStdString());
    out.Commit();
}

} // namespace sldtool
