#include "Presentation.h"

#include "Command.h"

#include <QFileInfo>

namespace sldtool {

void OpenPresentation(sld::TDemoPayload& payload, const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw InputError("cannot read " + path.toStdString());
    payload.LoadAnyFile(path.toStdString());
}

} // namespace sldtool
