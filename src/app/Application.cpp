#include "app/Application.h"

#include <QCoreApplication>
#include <QAbstractEventDispatcher>
#include <QGuiApplication>

namespace sld {

void ProcessMessages()
{
    // processEvents() runs what is pending now; posted events that those
    // post in turn are run by a second round, and so on, with a bound so a
    // handler that keeps posting cannot hold the caller forever.
    for (int round = 0; round < 16; ++round) {
        QCoreApplication::sendPostedEvents();
        if (!QCoreApplication::eventDispatcher() ||
            !QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents))
            break;
    }
}

void SetApplicationTitle(const std::string& title)
{
    QGuiApplication::setApplicationDisplayName(QString::fromStdString(title));
}

} // namespace sld
