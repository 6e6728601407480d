#pragma once
// Plays the records of an enhanced metafile into a rectangle.

#include "platform/metafile/MetafileHeader.h"
#include "platform/metafile/PlayResult.h"
#include "platform/picture/DrawBudget.h"

#include <QRectF>
#include <span>

class QPainter;

namespace sld {

// The header's frame, in reference-device pixels, is mapped onto dest. A
// malformed record ends playback with what was drawn so far. Each record
// and what it paints is charged to budget; TBudgetError ends playback when
// it runs out, with what was drawn by then.
PlayResult PlayEmf(QPainter& painter, const QRectF& dest, std::span<const std::uint8_t> data,
                   const EmfHeader& header, TDrawBudget& budget);

} // namespace sld
