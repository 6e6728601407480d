#include "platform/media/ClipDecoder.h"

#include "platform/media/MediaError.h"
#include "platform/log/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <functional>
#include <limits>
#include <mutex>

namespace sld::media {
namespace {

// Self-contained movie containers. Demuxers that open further files or
// addresses named inside the file (playlists, concatenation lists, image
// sequences, session descriptions) are left out: a clip is one file.
constexpr const char* kContainers = "avi,mov,asf,matroska,mpeg,mpegts,flv,ogg,rm,nut,dv";

constexpr std::int64_t kMaxTimeUs = 24LL * 3600 * 1000000;   // a day: beyond any clip
constexpr int kMaxSampleRate = 384000;
constexpr int kMaxChannels = 64;

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The player has no log; FFmpeg's messages about damaged data would only be
// noise on the terminal.
void QuietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::int64_t ClampTime(std::int64_t us)
{
    return std::clamp<std::int64_t>(us, 0, kMaxTimeUs);
}

} // namespace

TClipDecoder::TClipDecoder(const std::string& path)
{
    QuietLibraries();
    try {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        av_dict_set(&options, "format_whitelist", kContainers, 0);
        // The "file:" prefix keeps a colon in the name from choosing a protocol.
        const std::string url = "file:" + path;
        const int opened = avformat_open_input(&m_format, url.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0)
            throw MediaError("Cannot open clip " + path + ": " + ErrorText(opened));
        const int probed = avformat_find_stream_info(m_format, nullptr);
        if (probed < 0)
            throw MediaError("Cannot read clip " + path + ": " + ErrorText(probed));
        OpenVideo();
        OpenAudio();
        for (unsigned i = 0; i < m_format->nb_streams; ++i)
            if (int(i) != m_videoStream && int(i) != m_audioStream)
                m_format->streams[i]->discard = AVDISCARD_ALL;
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (!m_packet || !m_frame)
            throw MediaError("Out of memory opening clip " + path);
        if (m_palettes.Active()) {
            // The first packets, still as the probe read them, carry the
            // palette of the stream format; a seek would drop it.
            ScanPalettes(0);
            SeekDemuxer(0);
        }
    } catch (...) {
        Release();
        throw;
    }
}

TClipDecoder::~TClipDecoder()
{
    Release();
}

void TClipDecoder::Release()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    swr_free(&m_swr);
    sws_freeContext(m_sws);
    m_sws = nullptr;
    avcodec_free_context(&m_audioCtx);
    avcodec_free_context(&m_videoCtx);
    avformat_close_input(&m_format);
}

void TClipDecoder::OpenVideo()
{
    const AVCodec* codec = nullptr;
    m_videoStream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_videoStream < 0 || !codec)
        throw MediaError("The clip has no video stream that can be decoded");
    AVStream* stream = m_format->streams[m_videoStream];
    const AVCodecParameters* par = stream->codecpar;
    if (!FrameSizeAllowed(par->width, par->height))
        throw MediaError("The clip's picture size " + std::to_string(par->width) + " x "
                         + std::to_string(par->height) + " is not supported");
    m_videoCtx = avcodec_alloc_context3(codec);
    if (!m_videoCtx || avcodec_parameters_to_context(m_videoCtx, par) < 0)
        throw MediaError("Cannot set up the clip's video decoder");
    m_videoCtx->pkt_timebase = stream->time_base;
    // The decoder refuses pictures larger than we would ever show.
    m_videoCtx->max_pixels = kMaxFramePixels;
    const int opened = avcodec_open2(m_videoCtx, codec, nullptr);
    if (opened < 0)
        throw MediaError("Cannot open the clip's video decoder: " + ErrorText(opened));
    m_size = QSize(par->width, par->height);
    m_palettes.Open(par);

    const AVRational rate = av_guess_frame_rate(m_format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0)
        m_intervalUs = std::clamp<std::int64_t>(av_rescale(1000000, rate.den, rate.num), 1000, 1000000);

    if (m_format->start_time != AV_NOPTS_VALUE)
        m_originUs = ClampTime(m_format->start_time);
    // The length is the video's: the sound may run longer or shorter.
    if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE)
        m_durationUs = av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q);
    else if (m_format->duration > 0 && m_format->duration != AV_NOPTS_VALUE)
        m_durationUs = m_format->duration;
    else if (stream->nb_frames > 0)
        m_durationUs = std::min<std::int64_t>(stream->nb_frames, kMaxTimeUs / m_intervalUs) * m_intervalUs;
    m_durationUs = ClampTime(m_durationUs);
}

void TClipDecoder::OpenAudio()
{
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, m_videoStream, &codec, 0);
    if (index < 0 || !codec)
        return;
    const AVCodecParameters* par = m_format->streams[index]->codecpar;
    if (par->sample_rate <= 0 || par->sample_rate > kMaxSampleRate || par->ch_layout.nb_channels <= 0
        || par->ch_layout.nb_channels > kMaxChannels)
        return;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    // Sound that cannot be decoded leaves a silent clip, not an unplayable one.
    if (!ctx || avcodec_parameters_to_context(ctx, par) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return;
    }
    ctx->pkt_timebase = m_format->streams[index]->time_base;
    m_audioCtx = ctx;
    m_audioStream = index;
}

int TClipDecoder::AudioSampleRate() const
{
    return m_audioCtx ? m_audioCtx->sample_rate : 0;
}

int TClipDecoder::AudioChannels() const
{
    return m_audioCtx ? m_audioCtx->ch_layout.nb_channels : 0;
}

bool TClipDecoder::SetAudioOutput(int rate, int channels)
{
    swr_free(&m_swr);
    m_outRate = m_outChannels = 0;
    if (!m_audioCtx || rate <= 0 || rate > kMaxSampleRate || channels < 1 || channels > 2)
        return false;
    // The resampler itself is made from the first decoded frame's format.
    m_outRate = rate;
    m_outChannels = channels;
    return true;
}

int TClipDecoder::AudioBytesPerSecond() const
{
    return m_outRate * m_outChannels * 2;
}

void TClipDecoder::DisableAudio()
{
    SetAudioOutput(0, 0);
}

std::int64_t TClipDecoder::FramePts(const AVFrame* frame, int stream, std::int64_t& last,
                                    std::int64_t step) const
{
    std::int64_t us;
    if (frame->best_effort_timestamp == AV_NOPTS_VALUE)
        us = last < 0 ? 0 : last + step;
    else
        us = av_rescale_q(frame->best_effort_timestamp, m_format->streams[stream]->time_base,
                          AV_TIME_BASE_Q)
             - m_originUs;
    last = ClampTime(us);
    return last;
}

QImage TClipDecoder::ToImage(const AVFrame* frame)
{
    const int w = frame->width, h = frame->height;
    if (!FrameSizeAllowed(w, h))
        return {};
    const auto format = AVPixelFormat(frame->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!desc)
        return {};
    // QImage's RGB32 is 0xffRRGGBB in native byte order.
    constexpr AVPixelFormat kTarget = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    m_sws = sws_getCachedContext(m_sws, w, h, format, w, h, kTarget, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_sws)
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    std::uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(m_sws, frame->data, frame->linesize, 0, h, dst, dstStride) <= 0)
        return {};
    // A source with transparency (or a palette that has it) would leave alpha
    // below 0xff, which RGB32 must not hold.
    if (desc->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL)) {
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] |= 0xff000000u;
        }
    }
    return image;
}

void TClipDecoder::DemuxerTo(std::int64_t positionUs)
{
    const std::int64_t target = m_originUs + ClampTime(positionUs);
    // In the video stream's own time base, rounded down: rounded to the
    // nearest, a time between two pictures could land on the later one,
    // which is not due yet.
    const std::int64_t inStream = av_rescale_q_rnd(target, AV_TIME_BASE_Q, m_format->streams[m_videoStream]->time_base,
                                                   AV_ROUND_DOWN);
    if (av_seek_frame(m_format, m_videoStream, inStream, AVSEEK_FLAG_BACKWARD) < 0
        && avformat_seek_file(m_format, -1, std::numeric_limits<std::int64_t>::min(), target, target, 0) < 0)
        av_seek_frame(m_format, -1, m_originUs, AVSEEK_FLAG_BACKWARD);   // FIXME: an unseekable file steps from wherever it is
}

std::int64_t TClipDecoder::PacketUs(const AVPacket* packet) const
{
    const std::int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (ts == AV_NOPTS_VALUE)
        return ClampTime(m_palettes.KnownUntilUs());
    return ClampTime(av_rescale_q(ts, m_format->streams[m_videoStream]->time_base, AV_TIME_BASE_Q) - m_originUs);
}

void TClipDecoder::ScanPalettes(std::int64_t untilUs)
{
    // Only packets are read, nothing is decoded; each part of the clip is
    // read this way at most once.
    while (av_read_frame(m_format, m_packet) >= 0) {
        bool past = false;
        if (m_packet->stream_index == m_videoStream) {
            const std::int64_t us = PacketUs(m_packet);
            m_palettes.Note(m_packet, us);
            past = us > untilUs;
        }
        av_packet_unref(m_packet);
        if (past)
            return;
    }
    m_palettes.ReachedEnd();
}

void TClipDecoder::PreparePacket()
{
    if (!m_palettes.Prepare(m_packet, PacketUs(m_packet)))
        qCWarning(lcClip) << "no memory to hand the clip's palette to its decoder";
}

void TClipDecoder::SeekDemuxer(std::int64_t positionUs)
{
    if (m_palettes.Active() && ClampTime(positionUs) > m_palettes.KnownUntilUs()) {
        // Palette changes up to the target are learnt before going there.
        DemuxerTo(m_palettes.KnownUntilUs());
        ScanPalettes(ClampTime(positionUs));
    }
    DemuxerTo(positionUs);
    avcodec_flush_buffers(m_videoCtx);
    if (m_audioCtx)
        avcodec_flush_buffers(m_audioCtx);
    m_palettes.Forget();
    m_eof = m_drained = false;
    m_lastVideoUs = m_lastAudioUs = -1;
}

namespace {

// Sends one packet (nullptr drains) and hands every picture it gives to use.
void DecodePacket(AVCodecContext* ctx, const AVPacket* packet, AVFrame* frame,
                  const std::function<void(AVFrame*)>& use)
{
    auto receive = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            use(frame);
            av_frame_unref(frame);
        }
    };
    if (avcodec_send_packet(ctx, packet) == AVERROR(EAGAIN)) {
        receive();
        avcodec_send_packet(ctx, packet);
    }
    // A damaged packet is passed over; the next key frame repairs the picture.
    receive();
}

} // namespace

QImage TClipDecoder::OpeningPicture()
{
    QImage image = FrameAt(0).image;
    if (image.isNull())
        throw MediaError("no picture could be decoded at the clip's start");
    return image;
}

TVideoFrame TClipDecoder::FrameAt(std::int64_t positionUs)
{
    SeekDemuxer(positionUs);
    const std::int64_t target = ClampTime(positionUs);
    AVFrame* chosen = av_frame_alloc();
    if (!chosen)
        return {};
    bool have = false, done = false;
    std::int64_t chosenPts = 0;
    auto consider = [&](AVFrame* frame) {
        if (done)
            return;
        const std::int64_t pts = FramePts(frame, m_videoStream, m_lastVideoUs, m_intervalUs);
        // A picture due later than the target ends the search; the first
        // picture counts even then, so something is always shown.
        if (have && pts > target) {
            done = true;
            return;
        }
        av_frame_unref(chosen);
        av_frame_move_ref(chosen, frame);
        have = true;
        chosenPts = pts;
        if (pts > target)
            done = true;
    };
    while (!done) {
        if (av_read_frame(m_format, m_packet) < 0) {
            DecodePacket(m_videoCtx, nullptr, m_frame, consider);
            m_eof = m_drained = true;
            break;
        }
        if (m_packet->stream_index == m_videoStream) {
            PreparePacket();
            DecodePacket(m_videoCtx, m_packet, m_frame, consider);
        }
        av_packet_unref(m_packet);
    }
    TVideoFrame result;
    if (have) {
        result.image = ToImage(chosen);
        result.ptsUs = chosenPts;
    }
    av_frame_free(&chosen);
    return result;
}

void TClipDecoder::Seek(std::int64_t positionUs)
{
    SeekDemuxer(positionUs);
    m_skipBeforeUs = ClampTime(positionUs);
}

void TClipDecoder::DecodeAudioPacket(const AVPacket* packet, std::vector<TAudioChunk>& audio)
{
    DecodePacket(m_audioCtx, packet, m_frame, [&](AVFrame* frame) {
        const int channels = frame->ch_layout.nb_channels;
        if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || frame->sample_rate > kMaxSampleRate
            || channels <= 0 || channels > kMaxChannels)
            return;
        const std::int64_t frameUs = av_rescale(frame->nb_samples, 1000000, frame->sample_rate);
        const std::int64_t pts = FramePts(frame, m_audioStream, m_lastAudioUs, frameUs);
        if (!m_swr || frame->format != m_swrInFormat || frame->sample_rate != m_swrInRate
            || channels != m_swrInChannels) {
            // (Re)built from the frame itself, so a stream whose format changes
            // midway is never read in a format it does not have.
            swr_free(&m_swr);
            AVChannelLayout in{}, out{};
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&in, channels);
            else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0)
                return;
            av_channel_layout_default(&out, m_outChannels);
            const int made = swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, m_outRate, &in,
                                                 AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&in);
            av_channel_layout_uninit(&out);
            if (made < 0 || swr_init(m_swr) < 0) {
                swr_free(&m_swr);
                return;
            }
            m_swrInFormat = frame->format;
            m_swrInRate = frame->sample_rate;
            m_swrInChannels = channels;
        }
        const int capacity = swr_get_out_samples(m_swr, frame->nb_samples);
        if (capacity <= 0 || capacity > (1 << 22))
            return;
        const int bytesPerSample = 2 * m_outChannels;
        QByteArray pcm(qsizetype(capacity) * bytesPerSample, Qt::Uninitialized);
        auto* out = reinterpret_cast<std::uint8_t*>(pcm.data());
        const int made = swr_convert(m_swr, &out, capacity, const_cast<const std::uint8_t**>(frame->extended_data),
                                     frame->nb_samples);
        if (made <= 0)
            return;
        pcm.resize(qsizetype(made) * bytesPerSample);
        std::int64_t start = pts;
        if (start < m_skipBeforeUs) {
            const std::int64_t drop = av_rescale(m_skipBeforeUs - start, m_outRate, 1000000);
            if (drop >= made)
                return;
            pcm.remove(0, qsizetype(drop) * bytesPerSample);
            start = m_skipBeforeUs;
        }
        audio.push_back({std::move(pcm), start});
    });
}

bool TClipDecoder::ReadMore(std::vector<TVideoFrame>& video, std::vector<TAudioChunk>& audio)
{
    if (m_drained)
        return false;
    auto takeVideo = [&](AVFrame* frame) {
        const std::int64_t pts = FramePts(frame, m_videoStream, m_lastVideoUs, m_intervalUs);
        // Pictures that were over before the start position are not shown.
        if (pts + m_intervalUs <= m_skipBeforeUs)
            return;
        QImage image = ToImage(frame);
        if (!image.isNull())
            video.push_back({std::move(image), pts});
    };
    const bool sound = m_audioCtx && m_outRate > 0;
    if (!m_eof) {
        if (av_read_frame(m_format, m_packet) >= 0) {
            if (m_packet->stream_index == m_videoStream) {
                PreparePacket();
                DecodePacket(m_videoCtx, m_packet, m_frame, takeVideo);
            } else if (sound && m_packet->stream_index == m_audioStream)
                DecodeAudioPacket(m_packet, audio);
            av_packet_unref(m_packet);
            return true;
        }
        m_eof = true;
    }
    DecodePacket(m_videoCtx, nullptr, m_frame, takeVideo);
    if (sound)
        DecodeAudioPacket(nullptr, audio);
    m_drained = true;
    return true;
}

} // namespace sld::media
