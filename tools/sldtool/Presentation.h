#pragma once
// Opening a presentation for the commands that read one: a bare payload or
// an executable carrying one.

#include "demo/Payload.h"

#include <QString>

namespace sldtool {

// Throws InputError with the system's reason when the file cannot be read,
// TNoPresentationError when it holds no presentation, TDemoDataError when
// the payload is damaged.
void OpenPresentation(sld::TDemoPayload& payload, const QString& path);

} // namespace sldtool
