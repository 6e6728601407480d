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

// One decoded picture that is due now. The count of such events not yet
// handled bounds how many pictures wait in the UI thread's queue.
class TFrameEvent : public QEvent {
public:
    TFrameEvent(std::uint64_t session, QImage image, std::int64_t ptsUs,
                std::shared_ptr<std::atomic<int>> inFlight)
        : QEvent(FrameEventType()), session(session), image(std::move(image)), ptsUs(ptsUs),
          m_inFlight(std::move(inFlight))
    {
        ++*m_inFlight;
    }
    ~TFrameEvent() override { --*m_inFlight; }

    const std::uint64_t session;
    const QImage image;
    const std::int64_t ptsUs;

private:
    std::shared_ptr<std::atomic<int>> m_inFlight;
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

class TNotifyEvent : public QEvent {
public:
    TNotifyEvent() : QEvent(NotifyEventType()) {}
};

} // namespace sld::media
