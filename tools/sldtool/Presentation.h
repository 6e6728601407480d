#pragma once
// Opening a presentation for the commands that read one: a bare payload or
// an executable carrying one.

#include "demo/Payload.h"

#include <QString>

namespace sldtool {

// Throws InputError when the file cannot be read, TDemoDataError when the
// payload is damaged.
void OpenPresentation(sld::TDemoPayload& payload, const QString& path);

} // namespace sldtool
