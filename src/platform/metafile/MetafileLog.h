#pragma once
// What the metafile player passes over or cannot draw (malformed records,
// playback ended early, EMF+ it does not play) is traced in the
// "sldplay.metafile" category; the user sees only the picture.

#include <QLoggingCategory>

namespace sld {

Q_DECLARE_LOGGING_CATEGORY(lcMetafile)

} // namespace sld
