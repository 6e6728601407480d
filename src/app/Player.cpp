#include "app/Player.h"

#include "app/Application.h"
#include "app/FrmDemo.h"
#include "app/WaitForm.h"
#include "dialogs/MessageForm.h"
#include "platform/window/MainWindow.h"

#include <QApplication>

namespace sld {

int RunPlayer(const TStartupOptions& Start)
{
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
    ProcessMessages();
    FreeWaitForm();
    if (form.Ready())
        return QApplication::exec();
    ShowMessageDialog(form.ErrorText(), dkError, {dbOK}, 0);
    return 1;
}

int RunPlayer(const std::string& ExecutablePath)
{
    return RunPlayer(ShowOptions(ExecutablePath));
}

} // namespace sld
