#pragma once
// What the playback worker and the UI thread share while a clip plays: the
// sound waiting for the audio sink, and the clock that paces the pictures.

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sld::media {

inline std::int64_t WallUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Bounded buffer of 16-bit PCM between the worker (writer) and the audio
// sink's feeder on the UI thread (reader). Once closed (the sink failed or
// stopped) writes are swallowed, so the worker never waits on dead sound.
class TPcmRing {
public:
    explicit TPcmRing(std::size_t capacity) : m_data(capacity) {}

    // Bytes accepted: all of them when closed, else what fits.
    std::size_t Write(const char* data, std::size_t size)
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return size;
        const std::size_t n = std::min(size, m_data.size() - m_size);
        for (std::size_t i = 0; i < n; ++i)
            m_data[(m_head + m_size + i) % m_data.size()] = data[i];
        m_size += n;
        return n;
    }
    std::size_t Read(char* out, std::size_t size)
    {
        std::lock_guard lock(m_mutex);
        const std::size_t n = std::min(size, m_size);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = m_data[(m_head + i) % m_data.size()];
        m_head = (m_head + n) % m_data.size();
        m_size -= n;
        return n;
    }
    std::size_t Size() const
    {
        std::lock_guard lock(m_mutex);
        return m_closed ? 0 : m_size;
    }
    std::size_t Free() const
    {
        std::lock_guard lock(m_mutex);
        return m_closed ? m_data.size() : m_data.size() - m_size;
    }
    void Close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_size = 0;
    }
    // Clip time of the first byte ever written; set before that write.
    void SetStartUs(std::int64_t us)
    {
        std::lock_guard lock(m_mutex);
        m_startUs = us;
    }
    std::int64_t StartUs() const
    {
        std::lock_guard lock(m_mutex);
        return m_startUs;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<char> m_data;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    std::int64_t m_startUs = 0;
    bool m_closed = false;
};

// Clip time running with real time from an anchor. The worker anchors it at
// the start position; while sound plays the feeder re-anchors it to the
// sound actually played, so pictures follow the audio. Without fresh anchors
// it runs on by itself, which is the stream-timestamp timing of a silent clip.
class TPlaybackClock {
public:
    void Anchor(std::int64_t clipUs, std::int64_t wallUs)
    {
        std::lock_guard lock(m_mutex);
        m_clipUs = clipUs;
        m_wallUs = wallUs;
    }
    std::int64_t NowUs() const
    {
        std::lock_guard lock(m_mutex);
        return m_clipUs + (WallUs() - m_wallUs);
    }

private:
    mutable std::mutex m_mutex;
    std::int64_t m_clipUs = 0;
    std::int64_t m_wallUs = 0;
};

} // namespace sld::media
