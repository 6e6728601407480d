/*
 * Sets both categories to stay silent below warning level, and chains a filter in front of
 * whatever Qt message handler was installed before it.
 */
#include "platform/log/Log.h"

namespace sld {

Q_LOGGING_CATEGORY(lcSldplay, "sldplay", QtWarningMsg)
Q_LOGGING_CATEGORY(lcClip, "sldplay.clip", QtWarningMsg)

namespace {

QtMessageHandler g_previousHandler = nullptr;

void dropRuntimeDirWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

void QuietRuntimeDirWarning()
{
    // Initialised once: a second install would make the filter its own previous handler and
    // recurse without end.
    static const bool installed = [] {
        g_previousHandler = qInstallMessageHandler(dropRuntimeDirWarning);
        return true;
    }();
    (void)installed;
}

} // namespace sld
