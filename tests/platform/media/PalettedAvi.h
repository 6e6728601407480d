#pragma once
// Writes tiny 8-bit palettised AVI clips field by field: one video stream of
// BI_RGB or BI_RLE8 frames, its palette in the stream format, palette change
// chunks before chosen frames and an index marking every frame a key frame.

#include <QByteArray>
#include <QRgb>
#include <QString>

#include <map>
#include <vector>

namespace sldtest {

struct TPalettedAvi {
    int width = 8;
    int height = 4;
    int framesPerSecond = 10;
    bool runLength = false;        // BI_RLE8 frames instead of BI_RGB
    std::vector<QRgb> palette;     // the stream format's colour table
    // Each frame's palette indices, top row first, width x height of them.
    std::vector<std::vector<std::uint8_t>> frames;
    // Palette change chunks: before frame n, entries from the first index on.
    struct TChange {
        int first = 0;
        std::vector<QRgb> colours;
    };
    std::map<int, TChange> changes;
};

QByteArray BuildPalettedAvi(const TPalettedAvi& clip);
bool WritePalettedAvi(const QString& path, const TPalettedAvi& clip);

} // namespace sldtest
