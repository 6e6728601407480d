#pragma once
// Plays the records of an enhanced metafile into a rectangle.

#include "platform/metafile/MetafileHeader.h"
#include "platform/metafile/PlayResult.h"

#include <QRectF>
#include <span>

class QPainter;

namespace sld {

// The header's frame, in reference-device pixels, is mapped onto dest. A
// malformed record ends playback with what was drawn so far.
PlayResult PlayEmf(QPainter& painter, const QRectF& dest, std::span<const std::uint8_t> data,
                   const EmfHeader& header);

} // namespace sld
