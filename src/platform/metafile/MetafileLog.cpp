/*
 * Defines the metafile category, with warnings and above enabled by default.
 */
#include "platform/metafile/MetafileLog.h"

namespace sld {

Q_LOGGING_CATEGORY(lcMetafile, "sldplay.metafile", QtWarningMsg)

} // namespace sld
