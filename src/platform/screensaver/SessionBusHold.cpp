// The desktop's screen saver held off over the session bus, as the
// freedesktop.org idle-inhibition interface has it.
#include "platform/screensaver/ScreenSaverHolds.h"

#include "platform/log/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QString>

namespace sld::screensaver {

namespace {

const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";
const char kInterface[] = "org.freedesktop.ScreenSaver";
// A desktop that does not answer soon is taken as none: the show must not
// wait on it.
constexpr int kTimeoutMs = 3000;

// Whether a session bus is named: connecting without one would have the
// bus library start one for the display (autolaunch), which outlives us.
bool SessionBusNamed()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + "/bus").exists();
}

QDBusMessage Call(const char* method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeoutMs);
}

} // namespace

std::optional<std::uint32_t> InhibitOnSessionBus(const std::string& Application,
                                                 const std::string& Reason)
{
    if (!SessionBusNamed() || !QDBusConnection::sessionBus().isConnected())
        return std::nullopt;
    const QDBusMessage reply =
        Call("Inhibit", {QString::fromStdString(Application), QString::fromStdString(Reason)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        !reply.arguments().first().canConvert<uint>()) {
        qCDebug(lcSldplay) << "no screen saver to ask on the session bus:" << reply.errorName()
                           << reply.errorMessage();
        return std::nullopt;
    }
    return reply.arguments().first().toUInt();
}

void UnInhibitOnSessionBus(std::uint32_t Cookie)
{
    const QDBusMessage reply = Call("UnInhibit", {uint(Cookie)});
    if (reply.type() != QDBusMessage::ReplyMessage)
        qCWarning(lcSldplay) << "the screen saver did not take its hold back:" << reply.errorName()
                             << reply.errorMessage();
}

} // namespace sld::screensaver
