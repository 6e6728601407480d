#pragma once
// Events that carry playback from the worker thread to the player on the UI
// thread, and the player's own deferred notification.

#include <QEvent>
#include <QImage>

#include <atomic>
#include <cstdint>
#include <memory>

namespace sld::media {

inline QEvent::Type FrameEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}
inline QEvent::Type PlaybackEndEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}
inline QEvent::Type NotifyEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Pictures posted to the UI thread and not yet handled (or dropped with the
// receiver); the worker posts no more while they are too many or too large.
struct TInFlight {
    std::atomic<int> frames{0};
    std::atomic<std::int64_t> bytes{0};
};

// One decoded picture that is due now.
class TFrameEvent : public QEvent {
public:
    TFrameEvent(std::uint64_t session, QImage image, std::int64_t ptsUs, std::shared_ptr<TInFlight> inFlight)
        : QEvent(FrameEventType()), session(session), image(std::move(image)), ptsUs(ptsUs),
          m_inFlight(std::move(inFlight)), m_bytes(this->image.sizeInBytes())
    {
        ++m_inFlight->frames;
        m_inFlight->bytes += m_bytes;
    }
    ~TFrameEvent() override
    {
        --m_inFlight->frames;
        m_inFlight->bytes -= m_bytes;
    }

    const std::uint64_t session;
    const QImage image;
    const std::int64_t ptsUs;

private:
    std::shared_ptr<TInFlight> m_inFlight;
    const std::int64_t m_bytes;
};

// Playback reached the end. Carries the last picture when the UI thread was
// too busy to take it as a frame event, so the clip ends on its last picture.
class TPlaybackEndEvent : public QEvent {
public:
    TPlaybackEndEvent(std::uint64_t session, QImage lastImage)
        : QEvent(PlaybackEndEventType()), session(session), lastImage(std::move(lastImage))
    {
    }
    const std::uint64_t session;
    const QImage lastImage;
};

// A command's end, to be reported from the event queue. It names the clip
// (the count of opens) it belongs to.
class TNotifyEvent : public QEvent {
public:
    explicit TNotifyEvent(std::uint64_t clip) : QEvent(NotifyEventType()), clip(clip) {}
    const std::uint64_t clip;
};

} // namespace sld::media
