#pragma once
// Sound of a playing clip through Qt Multimedia: a QAudioSink in push mode,
// fed on the UI thread from the worker's PCM ring by a short timer. Each feed
// re-anchors the playback clock to the sound played so far, so the pictures
// follow the audio. Without an audio device, or when the sink fails, the
// ring is closed and the clip goes on silently.

#include "platform/media/PlaybackShared.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QAudioSink;
class QIODevice;

namespace sld::media {

class TAudioOutput : public QObject {
public:
    struct TFormat {
        int rate = 0;
        int channels = 0;
    };

    explicit TAudioOutput(QObject* parent = nullptr);
    ~TAudioOutput() override;

    // Picks the 16-bit format closest to the clip's that the default device
    // takes; channels 0 when there is no device or none fits.
    static TFormat Negotiate(int rate, int channels);
    // Starts the sink; false (nothing started) when it cannot start.
    bool Start(TFormat format, std::shared_ptr<TPcmRing> ring, std::shared_ptr<TPlaybackClock> clock);
    void Stop();

private:
    void Feed();
    void Fail();

    QAudioSink* m_sink = nullptr;
    QIODevice* m_device = nullptr;
    QTimer m_timer;
    std::shared_ptr<TPcmRing> m_ring;
    std::shared_ptr<TPlaybackClock> m_clock;
    int m_bytesPerSecond = 0;
    qint64 m_written = 0;
    qint64 m_played = 0;
};

} // namespace sld::media
