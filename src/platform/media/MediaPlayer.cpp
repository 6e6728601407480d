#include "platform/media/MediaPlayer.h"

#include "platform/media/AudioOutput.h"
#include "platform/media/ClipDecoder.h"
#include "platform/media/MediaEvents.h"
#include "platform/media/PlaybackShared.h"
#include "platform/media/PlaybackWorker.h"
#include "platform/media/VideoSurface.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace sld {

using namespace media;

namespace {

// Two seconds of sound between the worker and the sink.
std::size_t SoundRingBytes(int bytesPerSecond)
{
    return std::max<std::size_t>(std::size_t(bytesPerSecond) * 2, 65536);
}

} // namespace

TMediaPlayer::TMediaPlayer(QObject* parent)
    : QObject(parent), m_audio(std::make_unique<TAudioOutput>())
{
}

TMediaPlayer::~TMediaPlayer()
{
    m_notify = m_playNotify = false;
    Close();
}

void TMediaPlayer::RequireOpen() const
{
    if (!m_decoder)
        throw MediaError("No clip is open");
}

bool TMediaPlayer::TakeNotify()
{
    const bool notify = m_notify;
    m_notify = false;
    return notify;
}

void TMediaPlayer::PostNotify()
{
    QCoreApplication::postEvent(this, new TNotifyEvent(m_clip));
}

bool TMediaPlayer::EndWorker()
{
    m_positionUs = m_worker->PositionUs();
    m_worker.reset();
    m_audio->Stop();
    ++m_session;
    m_mode = mpStopped;
    return std::exchange(m_playNotify, false);
}

void TMediaPlayer::StopPlayback()
{
    if (m_worker && EndWorker())
        PostNotify();
}

void TMediaPlayer::Close()
{
    const bool notify = TakeNotify();
    if (!m_decoder)
        return;
    StopPlayback();
    m_decoder.reset();
    DropSurface();
    m_current = QImage();
    m_opening = QImage();
    m_positionUs = 0;
    m_mode = mpNotReady;
    if (notify)
        PostNotify();
}

void TMediaPlayer::SetFileName(const std::string& fileName)
{
    m_fileName = fileName;
}

void TMediaPlayer::SetDisplay(QWidget* display)
{
    if (display == m_display && (m_surface || !m_decoder || !display))
        return;
    DropSurface();
    m_display = display;
    if (m_decoder && m_display)
        MakeSurface();
}

void TMediaPlayer::MakeSurface()
{
    m_surface = new TVideoSurface(m_display, m_decoder->NaturalSize());
    if (!m_current.isNull())
        m_surface->ShowFrame(m_current);
}

void TMediaPlayer::DropSurface()
{
    delete m_surface.data();
    m_surface = nullptr;
}

void TMediaPlayer::Open()
{
    const bool notify = TakeNotify();
    Close();
    // Notices still queued for the clip closed here are not delivered.
    ++m_clip;
    // A clip whose opening picture does not decode would play nothing: it
    // is refused here, where the window learns that a clip cannot play.
    auto decoder = std::make_unique<TClipDecoder>(m_fileName);
    m_opening = decoder->OpeningPicture();
    m_decoder = std::move(decoder);
    m_positionUs = 0;
    m_mode = mpStopped;
    if (m_display)
        MakeSurface();
    if (notify)
        PostNotify();
}

TDisplayRect TMediaPlayer::DisplayRect() const
{
    if (!m_decoder)
        return {};
    const QSize size = m_decoder->NaturalSize();
    return {0, 0, size.width(), size.height()};
}

void TMediaPlayer::Move(int direction)
{
    // Every command uses up the request to be told, even one that fails, so
    // it cannot carry over to an unrelated later command.
    const bool notify = TakeNotify();
    RequireOpen();
    StopPlayback();
    // A clip of unknown length still moves, by one picture.
    const std::int64_t length = m_decoder->DurationUs();
    const std::int64_t step = length > 0 ? length / 10 : m_decoder->FrameIntervalUs();
    m_positionUs = std::clamp<std::int64_t>(m_positionUs + direction * step, 0, std::max<std::int64_t>(length, 0));
    // Back to the start shows the picture Open decoded there already.
    const QImage image = m_positionUs == 0 && !m_opening.isNull() ? m_opening : m_decoder->FrameAt(m_positionUs).image;
    if (!image.isNull())
        ShowFrame(image);
    m_mode = mpStopped;
    if (notify)
        PostNotify();
}

void TMediaPlayer::Step()
{
    Move(+1);
}

void TMediaPlayer::Back()
{
    Move(-1);
}

void TMediaPlayer::Play()
{
    const bool notify = TakeNotify();
    RequireOpen();
    if (m_worker) {
        // Already playing: it goes on; an earlier request to be told is
        // answered now, as superseded.
        if (m_playNotify)
            PostNotify();
        m_playNotify = notify;
        return;
    }
    m_clock = std::make_shared<TPlaybackClock>();
    std::shared_ptr<TPcmRing> sound;
    if (m_decoder->HasAudio()) {
        const auto format = TAudioOutput::Negotiate(m_decoder->AudioSampleRate(), m_decoder->AudioChannels());
        if (format.channels > 0 && m_decoder->SetAudioOutput(format.rate, format.channels)) {
            sound = std::make_shared<TPcmRing>(SoundRingBytes(m_decoder->AudioBytesPerSecond()));
            if (!m_audio->Start(format, sound, m_clock))
                sound.reset();
        }
        if (!sound)
            m_decoder->DisableAudio();
    }
    TPlaybackSetup setup;
    setup.decoder = m_decoder.get();
    setup.receiver = this;
    setup.session = ++m_session;
    setup.startUs = m_positionUs;
    setup.sound = std::move(sound);
    setup.clock = m_clock;
    m_worker = std::make_unique<TPlaybackWorker>(std::move(setup));
    m_playNotify = notify;
    m_mode = mpPlaying;
}

TMPModes TMediaPlayer::Mode() const
{
    return m_decoder ? m_mode : mpNotReady;
}

void TMediaPlayer::ShowFrame(const QImage& image)
{
    m_current = image;
    if (m_surface)
        m_surface->ShowFrame(image);
}

void TMediaPlayer::customEvent(QEvent* event)
{
    if (event->type() == FrameEventType()) {
        const auto* frame = static_cast<TFrameEvent*>(event);
        if (frame->session == m_session && m_worker)
            ShowFrame(frame->image);
    } else if (event->type() == PlaybackEndEventType()) {
        const auto* end = static_cast<TPlaybackEndEvent*>(event);
        if (end->session != m_session || !m_worker)
            return;
        if (!end->lastImage.isNull())
            ShowFrame(end->lastImage);
        if (EndWorker())
            emit OnNotify();
    } else if (event->type() == NotifyEventType()) {
        // A notice of a clip that another open has since replaced would be
        // taken for the end of the new clip.
        if (static_cast<TNotifyEvent*>(event)->clip == m_clip)
            emit OnNotify();
    }
}

} // namespace sld
