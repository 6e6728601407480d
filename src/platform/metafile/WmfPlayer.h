#pragma once
// Plays the records of a placeable Windows metafile into a rectangle.

#include "platform/metafile/MetafileHeader.h"
#include "platform/metafile/PlayResult.h"

#include <QRectF>
#include <span>

class QPainter;

namespace sld {

// The header's bounding box is mapped onto dest as the window onto the
// viewport; the metafile's own window records then map the drawing. A
// malformed record ends playback with what was drawn so far.
PlayResult PlayWmf(QPainter& painter, const QRectF& dest, std::span<const std::uint8_t> data,
                   const PlaceableWmfHeader& header);

} // namespace sld
