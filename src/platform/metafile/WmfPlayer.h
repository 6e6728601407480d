#pragma once
// Plays the records of a placeable Windows metafile into a rectangle.

#include "platform/metafile/MetafileHeader.h"
#include "platform/metafile/PlayResult.h"
#include "platform/picture/DrawBudget.h"

#include <QRectF>
#include <span>

class QPainter;

namespace sld {

// The header's bounding box is mapped onto dest as the window onto the
// viewport; the metafile's own window records then map the drawing. A
// malformed record ends playback with what was drawn so far. Each record
// and what it paints is charged to budget; TBudgetError ends playback when
// it runs out, with what was drawn by then.
PlayResult PlayWmf(QPainter& painter, const QRectF& dest, std::span<const std::uint8_t> data,
                   const PlaceableWmfHeader& header, TDrawBudget& budget);

} // namespace sld
