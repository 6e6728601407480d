#pragma once
// What the tools need to know of a clip without a window: its natural size,
// its length and its opening picture (the one the player leaves on show
// after stepping a waiting clip forward and back), decoded the way the
// media player decodes it.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <string>

namespace sld {

struct TClipProbe {
    QSize NaturalSize;
    std::int64_t DurationUs = 0;  // 0 when the file does not say
    QImage FirstFrame;            // Format_RGB32
};

// Opens the clip file (UTF-8 path) and decodes its picture at position 0.
// Raises MediaError when it cannot be opened or has no picture there.
TClipProbe ProbeClip(const std::string& path);

} // namespace sld
