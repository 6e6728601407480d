#include "app/Player.h"

#include "app/Application.h"
#include "app/FrmDemo.h"
#include "app/WaitForm.h"
#include "dialogs/MessageForm.h"
#include "platform/screensaver/ScreenSaver.h"
#include "platform/system/TerminationSignals.h"
#include "platform/window/MainWindow.h"

#include <QApplication>

#include <optional>

namespace sld {

int RunPlayer(const TStartupOptions& Start)
{
    // A request to end (SIGTERM) quits the loop, so the run ends here as
    // after the End button, the screen saver let go.
    QuitOnTerminationSignals();
    // Before anything is shown: the wait form is centred on it too.
    ChooseShowScreen(Start.Screen);
    SetApplicationTitle("Demo");
    ShowWaitForm();
    TFrmDemo form(Start);
    // The message dialogs belong to it, also before a window manager has
    // made it the active window.
    SetMainWindow(&form);
    if (WaitForm())
        WaitForm()->hide();
    form.show();
    form.activateWindow();
    std::optional<TScreenSaverInhibitor> awake;
    if (form.Ready())
        awake.emplace("sldplay", "Pokaz slajdów");
    ProcessMessages();
    FreeWaitForm();
    // Asked to end while starting: no loop would notice.
    if (TerminationSignal() != 0)
        return 0;
    if (form.Ready())
        return QApplication::exec();
    ShowMessageDialog(form.ErrorText(), dkError, {dbOK}, 0);
    return 1;
}

int RunPlayer(const std::string& ExecutablePath, int Screen)
{
    TStartupOptions start = ShowOptions(ExecutablePath);
    start.Screen = Screen;
    return RunPlayer(start);
}

} // namespace sld
