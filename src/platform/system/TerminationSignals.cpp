#include "platform/system/TerminationSignals.h"

#include "platform/log/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace sld {

namespace {

// The pipe's write end is all the handler touches, besides the signal's
// number; the event loop reads the other end.
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signal = 0;
bool g_installed = false;

extern "C" void OnTerminationSignal(int sig)
{
    if (g_signal != 0) {
        // Asked twice: the clean end has had its chance.
        std::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    g_signal = sig;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

extern "C" void RaiseTerminationSignalAgain()
{
    const int sig = g_signal;
    if (sig == 0)
        return;
    std::signal(sig, SIG_DFL);
    ::raise(sig);
}

bool Catch(int sig)
{
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO))
        return false;
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    return ::sigaction(sig, &sa, nullptr) == 0;
}

} // namespace

void QuitOnTerminationSignals()
{
    if (g_installed || !QCoreApplication::instance())
        return;
    g_installed = true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcSldplay) << "no pipe for the termination signals: they end the player at once";
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        qCDebug(lcSldplay) << "signal" << int(g_signal) << "- the player ends";
        QCoreApplication::quit();
    });
    // Registered before anything the run registers later, so it runs after
    // all of them.
    std::atexit(RaiseTerminationSignalAgain);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        Catch(sig);
}

int TerminationSignal()
{
    return g_signal;
}

} // namespace sld
