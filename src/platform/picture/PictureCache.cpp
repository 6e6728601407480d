/*
 * Finds images by serial and size, and drops the least recently used ones to stay within the byte
 * cap. A counter raised on each hit and each insertion serves as the clock.
 */
#include "platform/picture/PictureCache.h"

#include <algorithm>

namespace sld {

QImage TPictureCache::Find(std::uint64_t serial, QSize size)
{
    if (serial == 0)
        return {};
    for (TEntry& e : m_entries)
        if (e.serial == serial && e.size == size) {
            e.lastUse = ++m_clock;
            return e.image;
        }
    return {};
}

void TPictureCache::Keep(std::uint64_t serial, QSize size, const QImage& image)
{
    const auto bytes = std::uint64_t(image.sizeInBytes());
    if (serial == 0 || image.isNull() || bytes > m_cap / 2)
        return;
    // With a cap of 100 and two images of 40 held, one of 50 drops the older: 40 + 50 fits.
    while (m_bytes + bytes > m_cap && !m_entries.empty()) {
        const auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                             [](const TEntry& a, const TEntry& b) { return a.lastUse < b.lastUse; });
        m_bytes -= std::uint64_t(oldest->image.sizeInBytes());
        m_entries.erase(oldest);
    }
    m_entries.push_back({serial, size, image, ++m_clock});
    m_bytes += bytes;
}

} // namespace sld
