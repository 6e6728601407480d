#pragma once
// Pictures kept drawn from one slide to the next, within a byte cap: the
// tile of a background or of a tiled common item is drawn once and then
// repeated on every slide. Nothing else keeps decoded pixels between
// draws, so the cap is all that the player holds of them between slides.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace sld {

class TPictureCache {
public:
    // 24 MiB: the tile of a background as large as a 2560 x 1600 screen
    // (16 MiB) and a few small tiled items beside it; a slide change costs
    // a millisecond or so for each tile that has to be drawn again.
    static constexpr std::uint64_t kCapBytes = 24ull << 20;

    explicit TPictureCache(std::uint64_t capBytes = kCapBytes) : m_cap(capBytes) {}

    // The image kept for the picture with this serial at this size; null
    // when none is. Serial 0 (a picture that has none) is never kept.
    QImage Find(std::uint64_t serial, QSize size);
    // Keeps image, dropping the longest unused images beyond the cap; an
    // image larger than half the cap is not kept.
    void Keep(std::uint64_t serial, QSize size, const QImage& image);

    std::uint64_t Bytes() const { return m_bytes; }
    std::uint64_t Cap() const { return m_cap; }

private:
    struct TEntry {
        std::uint64_t serial;
        QSize size;
        QImage image;
        std::uint64_t lastUse;
    };
    std::vector<TEntry> m_entries;
    std::uint64_t m_cap;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_clock = 0;
};

} // namespace sld
