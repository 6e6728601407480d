#include "app/Player.h"

#include "app/Application.h"
#include "app/FrmDemo.h"
#include "app/WaitForm.h"
#include "dialogs/MessageForm.h"

#include <QApplication>

namespace sld {

int RunPlayer(const std::string& ExecutablePath)
{
    SetApplicationTitle("Demo");
    ShowWaitForm();
    TFrmDemo form(ExecutablePath);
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

} // namespace sld
