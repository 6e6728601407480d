#pragma once
// One clip file opened with libavformat: its video stream (and sound, when it
// has any and it can be decoded) decoded with libavcodec, pictures converted
// to QImage with libswscale and sound to interleaved 16-bit PCM with
// libswresample. Not thread-safe: one thread at a time uses a decoder (the UI
// thread while stepping, the playback worker while playing).
//
// Times are microseconds from the clip's start.

#include "platform/media/ClipPalettes.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace sld::media {

// Largest picture we decode: no side above 8192 and no more pixels than
// 4096 x 4096 (64 MB as RGB32). Bigger claims in a file are refused before
// anything is allocated for them; the clips shown are far smaller.
constexpr int kMaxFrameSide = 8192;
constexpr std::int64_t kMaxFramePixels = 4096LL * 4096;

inline bool FrameSizeAllowed(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide
           && std::int64_t(width) * height <= kMaxFramePixels;
}

struct TVideoFrame {
    QImage image;            // Format_RGB32; null when nothing decoded
    std::int64_t ptsUs = 0;  // when it is due
};

struct TAudioChunk {
    QByteArray pcm;          // interleaved signed 16-bit samples
    std::int64_t ptsUs = 0;  // time of the first sample
};

class TClipDecoder {
public:
    // Probes the file and opens its video stream; raises MediaError.
    explicit TClipDecoder(const std::string& path);
    ~TClipDecoder();
    TClipDecoder(const TClipDecoder&) = delete;
    TClipDecoder& operator=(const TClipDecoder&) = delete;

    QSize NaturalSize() const { return m_size; }
    std::int64_t DurationUs() const { return m_durationUs; }
    std::int64_t FrameIntervalUs() const { return m_intervalUs; }

    bool HasAudio() const { return m_audioCtx != nullptr; }
    int AudioSampleRate() const;   // the clip's own; 0 without sound
    int AudioChannels() const;
    // Sound comes out as interleaved 16-bit PCM at this rate and channel
    // count (1 or 2); false (and no sound) when the resampler refuses it.
    bool SetAudioOutput(int rate, int channels);
    // Output format in use; bytes per second of PCM, 0 while sound is off.
    int AudioBytesPerSecond() const;
    void DisableAudio();

    // Seeks and decodes forward to the picture shown at positionUs: the last
    // one due at or before it (the last of the clip when it ends earlier).
    TVideoFrame FrameAt(std::int64_t positionUs);

    // The picture at position 0, the one a clip opens on; raises MediaError
    // when none decodes there. A clip without it counts as one that cannot
    // be played, for the player as for the tools.
    QImage OpeningPicture();

    // Places the demuxer so that reading goes on from positionUs; pictures
    // and sound before it are left out.
    void Seek(std::int64_t positionUs);
    // Reads one packet and appends what it decoded. At the end of the file
    // the decoders are drained; after that it answers false.
    bool ReadMore(std::vector<TVideoFrame>& video, std::vector<TAudioChunk>& audio);

private:
    void OpenVideo();
    void OpenAudio();
    void SeekDemuxer(std::int64_t positionUs);
    // Places the demuxer at the key frame at or before positionUs.
    void DemuxerTo(std::int64_t positionUs);
    // Reads packets on from where the demuxer is, noting their palettes,
    // until one of the video stream later than untilUs or the end.
    void ScanPalettes(std::int64_t untilUs);
    // A video packet's time from the clip's start.
    std::int64_t PacketUs(const AVPacket* packet) const;
    // Before a video packet goes to the decoder.
    void PreparePacket();
    std::int64_t FramePts(const AVFrame* frame, int stream, std::int64_t& last, std::int64_t step) const;
    bool ReceiveVideo(std::vector<AVFrame*>& out);
    void DecodeAudioPacket(const AVPacket* packet, std::vector<TAudioChunk>& audio);
    QImage ToImage(const AVFrame* frame);
    void Release();

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_videoCtx = nullptr;
    AVCodecContext* m_audioCtx = nullptr;
    SwsContext* m_sws = nullptr;
    SwrContext* m_swr = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_videoStream = -1;
    int m_audioStream = -1;
    QSize m_size;
    std::int64_t m_durationUs = 0;
    std::int64_t m_intervalUs = 40000;
    std::int64_t m_originUs = 0;        // container time of position 0
    std::int64_t m_skipBeforeUs = 0;    // output before this is dropped after a seek
    std::int64_t m_lastVideoUs = -1;
    std::int64_t m_lastAudioUs = -1;
    TClipPalettes m_palettes;
    int m_swrInFormat = -1;             // what the resampler was made for
    int m_swrInRate = 0;
    int m_swrInChannels = 0;
    int m_outRate = 0;
    int m_outChannels = 0;
    bool m_eof = false;
    bool m_drained = false;
};

} // namespace sld::media
