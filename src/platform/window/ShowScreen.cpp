/*
 * Picks the show's monitor and remembers it in one function-local QPointer that both public
 * functions share. That pointer turns null when its screen object is destroyed, and ShowScreen()
 * then answers with the primary screen.
 */
#include "platform/window/ShowScreen.h"

#include "platform/log/Log.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace sld {

namespace {

QPointer<QScreen>& ChosenRef()
{
    static QPointer<QScreen> chosen;
    return chosen;
}

QScreen* ScreenUnderPointer()
{
    if (QScreen* under = QGuiApplication::screenAt(QCursor::pos()))
        return under;
    return QGuiApplication::primaryScreen();
}

} // namespace

QScreen* ChooseShowScreen(int Index)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* chosen = nullptr;
    // With two screens, 0 and 1 are taken as they are, 2 or -3 warns and falls back, and -1 falls
    // back silently.
    if (Index >= 0 && Index < screens.size()) {
        chosen = screens[Index];
    } else {
        if (Index != kScreenUnderPointer)
            qCWarning(lcSldplay) << "there is no screen" << Index << "of" << screens.size()
                                 << "- the show plays on the one under the mouse pointer";
        chosen = ScreenUnderPointer();
    }
    ChosenRef() = chosen;
    return chosen;
}

QScreen* ShowScreen()
{
    if (QScreen* chosen = ChosenRef().data())
        return chosen;
    return QGuiApplication::primaryScreen();
}

} // namespace sld
