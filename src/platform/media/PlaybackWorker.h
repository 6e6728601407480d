#pragma once
// The thread that plays an open clip: it reads and decodes ahead into a
// small queue, hands sound to the PCM ring and posts each picture to the
// player as a TFrameEvent when the playback clock reaches it, then posts a
// TPlaybackEndEvent. Destroying the worker stops the thread and waits for it.

#include "platform/media/ClipDecoder.h"
#include "platform/media/MediaEvents.h"
#include "platform/media/PlaybackShared.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

namespace sld::media {

struct TPlaybackSetup {
    TClipDecoder* decoder = nullptr;   // used only by the worker until it is destroyed
    QObject* receiver = nullptr;       // gets the events; outlives the worker
    std::uint64_t session = 0;         // stamped on every event
    std::int64_t startUs = 0;
    std::shared_ptr<TPcmRing> sound;   // null: the clip plays silently
    std::shared_ptr<TPlaybackClock> clock;
};

class TPlaybackWorker {
public:
    explicit TPlaybackWorker(TPlaybackSetup setup);
    ~TPlaybackWorker();
    TPlaybackWorker(const TPlaybackWorker&) = delete;
    TPlaybackWorker& operator=(const TPlaybackWorker&) = delete;

    // The time of the last picture handed out.
    std::int64_t PositionUs() const { return m_positionUs.load(); }

private:
    void Run();
    // Waits up to us microseconds; false when asked to stop.
    bool Wait(std::int64_t us);

    TPlaybackSetup m_setup;
    std::shared_ptr<TInFlight> m_inFlight;
    std::atomic<std::int64_t> m_positionUs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace sld::media
