#include "platform/media/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>

namespace sld::media {
namespace {

QtMessageHandler g_previousHandler = nullptr;

// The sound server's absence is an ordinary case for the player (the clip is
// shown silently), not something to tell the terminal about.
void DropSoundServerWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("PulseAudioService:")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

QAudioDevice DefaultOutput()
{
    static bool asked = false;
    if (!asked) {
        // The first question connects to the sound server.
        asked = true;
        g_previousHandler = qInstallMessageHandler(DropSoundServerWarnings);
        QAudioDevice device = QMediaDevices::defaultAudioOutput();
        qInstallMessageHandler(g_previousHandler);
        return device;
    }
    return QMediaDevices::defaultAudioOutput();
}

QAudioFormat Int16(int rate, int channels)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

TAudioOutput::TAudioOutput(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &TAudioOutput::Feed);
}

TAudioOutput::~TAudioOutput()
{
    Stop();
}

TAudioOutput::TFormat TAudioOutput::Negotiate(int rate, int channels)
{
    const QAudioDevice device = DefaultOutput();
    if (device.isNull())
        return {};
    channels = std::clamp(channels, 1, 2);
    if (device.isFormatSupported(Int16(rate, channels)))
        return {rate, channels};
    const QAudioFormat preferred = device.preferredFormat();
    const int otherRate = preferred.sampleRate() > 0 ? preferred.sampleRate() : 48000;
    for (const int c : {channels, 3 - channels})
        if (device.isFormatSupported(Int16(otherRate, c)))
            return {otherRate, c};
    return {};
}

bool TAudioOutput::Start(TFormat format, std::shared_ptr<TPcmRing> ring, std::shared_ptr<TPlaybackClock> clock)
{
    Stop();
    const QAudioDevice device = DefaultOutput();
    if (device.isNull() || format.channels <= 0)
        return false;
    m_sink = new QAudioSink(device, Int16(format.rate, format.channels), this);
    m_device = m_sink->start();
    if (!m_device || m_sink->error() != QAudio::NoError) {
        delete m_sink;
        m_sink = nullptr;
        m_device = nullptr;
        return false;
    }
    m_ring = std::move(ring);
    m_clock = std::move(clock);
    m_bytesPerSecond = format.rate * format.channels * 2;
    m_written = m_played = 0;
    m_timer.start();
    return true;
}

void TAudioOutput::Stop()
{
    m_timer.stop();
    if (m_ring)
        m_ring->Close();
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
    }
    m_sink = nullptr;
    m_device = nullptr;
    m_ring.reset();
    m_clock.reset();
}

void TAudioOutput::Fail()
{
    // The clock is no longer re-anchored and runs on by itself.
    Stop();
}

void TAudioOutput::Feed()
{
    if (!m_sink)
        return;
    if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        Fail();
        return;
    }
    char buffer[16384];
    qint64 room = m_sink->bytesFree();
    while (room > 0) {
        const std::size_t got = m_ring->Read(buffer, std::size_t(std::min<qint64>(room, sizeof buffer)));
        if (got == 0)
            break;
        const qint64 taken = m_device->write(buffer, qint64(got));
        if (taken < 0) {
            Fail();
            return;
        }
        m_written += taken;
        room -= qint64(got);
    }
    // FIXME: the sound server's own latency behind the sink's buffer is not
    // counted, so pictures run that much ahead of the sound and the last of
    // the sound may be cut when playback ends.
    const qint64 buffered = std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
    const qint64 played = std::max<qint64>(0, m_written - buffered);
    if (played > m_played) {
        m_played = played;
        m_clock->Anchor(m_ring->StartUs() + played * 1000000 / m_bytesPerSecond, WallUs());
    }
}

} // namespace sld::media
