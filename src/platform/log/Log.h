#pragma once
// The program's one logging category, "sldplay". The player shows its user
// only message 100 for whatever goes wrong; what was really wrong (a full
// disk, a temporary directory refused) goes here, to stderr, so that it can
// be found. Its finer notes (debug, info) are quiet unless
// QT_LOGGING_RULES="sldplay.debug=true" asks for them.

#include <QLoggingCategory>

namespace sld {

Q_DECLARE_LOGGING_CATEGORY(lcSldplay)
// Clips that cannot be played never reach the user; they are traced here,
// quiet unless QT_LOGGING_RULES="sldplay.clip.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcClip)

// Keeps Qt's "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to ..."
// off stderr (where the variable is unset, as under su, in cron or over ssh,
// Qt says it on every start although nothing of ours is wrong); every other
// message goes on to the handler that was there before. Called once, before
// the application object is made.
void QuietRuntimeDirWarning();

} // namespace sld
