#include "platform/media/PlaybackWorker.h"

#include "platform/media/MediaEvents.h"

#include <QCoreApplication>

#include <algorithm>
#include <deque>

namespace sld::media {
namespace {

// Decoding runs this far ahead of the clock at most.
constexpr std::size_t kMaxQueuedFrames = 8;
constexpr std::size_t kMaxQueuedBytes = 64u << 20;   // at least one picture always fits
// Pictures posted but not yet taken by the UI thread; more are dropped.
constexpr int kMaxFramesInFlight = 3;
constexpr std::int64_t kMaxBytesInFlight = 64LL << 20;   // one picture always may go
// A jump in the timestamps larger than this is a damaged stream, not a pause.
constexpr std::int64_t kMaxGapUs = 2000000;
// How long the end may wait for the sound to drain, beyond its own length.
constexpr std::int64_t kEndGraceUs = 1000000;
constexpr std::int64_t kPollUs = 10000;

} // namespace

TPlaybackWorker::TPlaybackWorker(TPlaybackSetup setup)
    : m_setup(std::move(setup)), m_inFlight(std::make_shared<TInFlight>()), m_positionUs(m_setup.startUs)
{
    m_thread = std::thread([this] { Run(); });
}

TPlaybackWorker::~TPlaybackWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool TPlaybackWorker::Wait(std::int64_t us)
{
    std::unique_lock lock(m_mutex);
    if (us > 0)
        m_wake.wait_for(lock, std::chrono::microseconds(us), [this] { return m_stop; });
    return !m_stop;
}

void TPlaybackWorker::Run()
{
    TClipDecoder& decoder = *m_setup.decoder;
    TPlaybackClock& clock = *m_setup.clock;
    TPcmRing* sound = m_setup.sound.get();
    const std::int64_t interval = decoder.FrameIntervalUs();
    const int bytesPerSecond = decoder.AudioBytesPerSecond();

    decoder.Seek(m_setup.startUs);
    clock.Anchor(m_setup.startUs, WallUs());

    std::deque<TVideoFrame> frames;
    std::size_t queuedBytes = 0;
    std::deque<TAudioChunk> pendingSound;
    std::size_t pendingOffset = 0;     // bytes of the first pending chunk already written
    bool soundStarted = false;
    std::int64_t soundEndUs = 0;       // clip time where the written sound ends
    std::int64_t shiftUs = 0;          // repairs jumps in damaged timestamps
    // The first picture counts from the start position, so a damaged first
    // timestamp cannot hold playback either.
    std::int64_t lastQueuedUs = m_setup.startUs;
    std::int64_t lastShownUs = m_setup.startUs;
    QImage undelivered;                // last picture dropped because the UI was busy
    bool more = true;

    std::vector<TVideoFrame> video;
    std::vector<TAudioChunk> audio;
    while (Wait(0)) {
        // Sound first: the sink must not run dry while pictures wait.
        while (sound && !pendingSound.empty()) {
            const TAudioChunk& chunk = pendingSound.front();
            if (!soundStarted) {
                sound->SetStartUs(chunk.ptsUs);
                soundEndUs = chunk.ptsUs;
                soundStarted = true;
            }
            const std::size_t left = std::size_t(chunk.pcm.size()) - pendingOffset;
            const std::size_t written = sound->Write(chunk.pcm.constData() + pendingOffset, left);
            soundEndUs += std::int64_t(written) * 1000000 / std::max(bytesPerSecond, 1);
            if (written < left) {
                pendingOffset += written;
                break;
            }
            pendingSound.pop_front();
            pendingOffset = 0;
        }

        // Pictures that are due; of several due at once only the last is shown.
        const std::int64_t now = clock.NowUs();
        while (!frames.empty() && frames.front().ptsUs <= now) {
            TVideoFrame frame = std::move(frames.front());
            frames.pop_front();
            queuedBytes -= std::size_t(frame.image.sizeInBytes());
            lastShownUs = frame.ptsUs;
            m_positionUs = std::min(frame.ptsUs, std::max(decoder.DurationUs(), m_setup.startUs));
            if (!frames.empty() && frames.front().ptsUs <= now)
                continue;
            const std::int64_t bytes = m_inFlight->bytes.load();
            if (m_inFlight->frames.load() >= kMaxFramesInFlight
                || (bytes > 0 && bytes + frame.image.sizeInBytes() > kMaxBytesInFlight)) {
                undelivered = std::move(frame.image);
                continue;
            }
            undelivered = QImage();
            QCoreApplication::postEvent(m_setup.receiver,
                                        new TFrameEvent(m_setup.session, std::move(frame.image), frame.ptsUs,
                                                        m_inFlight));
        }

        const bool room = frames.size() < kMaxQueuedFrames && (frames.empty() || queuedBytes < kMaxQueuedBytes);
        if (more && room && pendingSound.empty()) {
            video.clear();
            audio.clear();
            more = decoder.ReadMore(video, audio);
            for (TVideoFrame& frame : video) {
                std::int64_t pts = frame.ptsUs + shiftUs;
                if (pts > lastQueuedUs + kMaxGapUs || pts < lastQueuedUs - kMaxGapUs) {
                    shiftUs = lastQueuedUs + interval - frame.ptsUs;
                    pts = lastQueuedUs + interval;
                }
                frame.ptsUs = lastQueuedUs = pts;
                queuedBytes += std::size_t(frame.image.sizeInBytes());
                frames.push_back(std::move(frame));
            }
            if (sound)
                for (TAudioChunk& chunk : audio)
                    pendingSound.push_back(std::move(chunk));
            continue;
        }

        if (!more && frames.empty() && pendingSound.empty())
            break;

        // Sleep until the next picture is due, or briefly while sound drains.
        std::int64_t sleep = kPollUs;
        if (!frames.empty())
            sleep = std::clamp<std::int64_t>(frames.front().ptsUs - now, 0, kPollUs);
        if (!Wait(sleep))
            return;
    }
    if (!Wait(0))
        return;

    // The last picture stays for its own interval and the sound plays out.
    const std::int64_t endUs = std::max(lastShownUs + interval, soundStarted ? soundEndUs : 0);
    const std::int64_t deadline = WallUs() + std::clamp<std::int64_t>(endUs - clock.NowUs(), 0, kMaxGapUs) + kEndGraceUs;
    while (clock.NowUs() < endUs || (sound && sound->Size() > 0)) {
        if (WallUs() >= deadline)
            break;
        if (!Wait(kPollUs))
            return;
    }
    m_positionUs = std::max(decoder.DurationUs(), m_positionUs.load());
    QCoreApplication::postEvent(m_setup.receiver, new TPlaybackEndEvent(m_setup.session, std::move(undelivered)));
}

} // namespace sld::media
