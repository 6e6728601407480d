/*
 * Keeps the screen saver off for as long as an object lives: the constructor asks the session bus,
 * then X11, and stops at the first that grants a hold; the destructor gives back that same hold.
 */
#include "platform/screensaver/ScreenSaver.h"

#include "platform/log/Log.h"
#include "platform/screensaver/ScreenSaverHolds.h"

namespace sld {

// Hold tells which other member counts: Cookie for DBus, X11 for X11, neither for None.
struct TScreenSaverInhibitor::TImpl {
    TScreenSaverHold Hold = TScreenSaverHold::None;
    std::uint32_t Cookie = 0;
    screensaver::TX11Hold X11;
};

TScreenSaverInhibitor::TScreenSaverInhibitor(const std::string& Application,
                                             const std::string& Reason)
    : F(std::make_unique<TImpl>())
{
    // The desktop first: it knows its own screen saver (a locker, a power
    // manager) better than the X server's timer does.
    if (const auto cookie = screensaver::InhibitOnSessionBus(Application, Reason)) {
        // The test above is for a cookie's presence, not its value, so a cookie of 0 is still
        // recorded here and later released.
        F->Hold = TScreenSaverHold::DBus;
        F->Cookie = *cookie;
        qCDebug(lcSldplay) << "screen saver held off by the desktop, cookie" << *cookie;
        return;
    }
    if (const auto x11 = screensaver::HoldX11()) {
        F->Hold = TScreenSaverHold::X11;
        F->X11 = *x11;
        qCDebug(lcSldplay) << "screen saver held off by the X server: timer suspended"
                           << x11->Suspended << "DPMS switched off" << x11->DpmsSwitched;
        return;
    }
    // Hold stays None, so the destructor has nothing to undo.
    qCDebug(lcSldplay) << "nobody to hold the screen saver off";
}

TScreenSaverInhibitor::~TScreenSaverInhibitor()
{
    switch (F->Hold) {
    case TScreenSaverHold::DBus: screensaver::UnInhibitOnSessionBus(F->Cookie); break;
    case TScreenSaverHold::X11: screensaver::ReleaseX11(F->X11); break;
    case TScreenSaverHold::None: break;
    }
}

TScreenSaverHold TScreenSaverInhibitor::Hold() const
{
    return F->Hold;
}

} // namespace sld
