#pragma once
// The palettes of a palettised video stream (8 bits or fewer a pixel: raw
// 8-bit, MS-RLE, 8-bit MS Video 1) over the clip's time. The demuxer hands
// a palette to the decoder only once, as side data of the packet it reads
// first after the stream format or a palette change chunk; after a seek the
// decoder would go on with whatever palette it last had, or none. So every
// palette seen is kept with the time of the packet it came with, and a
// packet sent after a seek, or crossing a change the demuxer did not hand
// on again, takes the palette in effect at its time with it.

#include <array>
#include <cstdint>
#include <map>

struct AVCodecParameters;
struct AVPacket;

namespace sld::media {

class TClipPalettes {
public:
    using TPalette = std::array<std::uint32_t, 256>;   // FFmpeg's: native 0xAARRGGBB

    // Starts over for a stream; inactive unless its pixels index a palette.
    void Open(const AVCodecParameters* par);
    bool Active() const { return m_active; }

    // Notes the palette a packet read at usFromStart carries, and that
    // palette changes are known up to its time.
    void Note(const AVPacket* packet, std::int64_t usFromStart);
    // Notes the packet, and when the decoder's palette is not the one in
    // effect at its time, gives the packet that palette as side data.
    // False when the side data cannot be added.
    bool Prepare(AVPacket* packet, std::int64_t usFromStart);
    // The decoder was flushed: its palette is not known any more.
    void Forget() { m_decoderHas = kNone; }

    // Changes are known for packets up to this time (-1: none read yet).
    std::int64_t KnownUntilUs() const { return m_knownUs; }
    // Every packet of the stream has been read once.
    void ReachedEnd() { m_knownUs = INT64_MAX; }
    std::size_t Count() const { return m_byTime.size(); }

private:
    static constexpr std::int64_t kNone = INT64_MIN;
    // Time of the palette in effect at us; kNone while none is known.
    std::int64_t InEffect(std::int64_t us) const;

    bool m_active = false;
    std::map<std::int64_t, TPalette> m_byTime;
    std::int64_t m_knownUs = -1;
    std::int64_t m_decoderHas = kNone;   // time of the palette last handed to the decoder
};

} // namespace sld::media
