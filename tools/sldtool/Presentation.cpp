/*
 * Refuses what is not a regular file before the payload loader runs.
 */
#include "Presentation.h"

#include "SafeFiles.h"

namespace sldtool {

void OpenPresentation(sld::TDemoPayload& payload, const QString& path)
{
    RequireRegularFile(path);
    payload.LoadAnyFile(path.toStdString());
}

} // namespace sldtool
