#pragma once
// The program's one logging category, "sldplay". The player shows its user
// only message 100 for whatever goes wrong; what was really wrong (a full
// disk, a temporary directory refused) goes here, to stderr, so that it can
// be found. QT_LOGGING_RULES="sldplay.debug=true" shows the finer notes.

#include <QLoggingCategory>

namespace sld {

Q_DECLARE_LOGGING_CATEGORY(lcSldplay)
// Clips that cannot be played never reach the user; they are traced here,
// quiet unless QT_LOGGING_RULES="sldplay.clip.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcClip)

} // namespace sld
