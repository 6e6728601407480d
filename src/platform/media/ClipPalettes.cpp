#include "platform/media/ClipPalettes.h"

#include "platform/log/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cstring>

namespace sld::media {
namespace {

// More distinct palettes than this are not kept (4 MB of them); later
// changes are then not followed.
constexpr std::size_t kMaxPalettes = 4096;

} // namespace

void TClipPalettes::Open(const AVCodecParameters* par)
{
    m_byTime.clear();
    m_knownUs = -1;
    m_decoderHas = kNone;
    m_active = par->format == AV_PIX_FMT_PAL8 ||
               (par->bits_per_coded_sample >= 1 && par->bits_per_coded_sample <= 8);
}

std::int64_t TClipPalettes::InEffect(std::int64_t us) const
{
    if (m_byTime.empty())
        return kNone;
    auto after = m_byTime.upper_bound(us);
    // Before the first palette seen the first one holds: it came with the
    // stream format.
    return after == m_byTime.begin() ? after->first : std::prev(after)->first;
}

void TClipPalettes::Note(const AVPacket* packet, std::int64_t us)
{
    if (!m_active)
        return;
    // Packets are read on from the start or from a seek to a time already
    // known, so what is read extends what is known without a gap.
    m_knownUs = std::max(m_knownUs, us);
    std::size_t size = 0;
    const std::uint8_t* data = av_packet_get_side_data(packet, AV_PKT_DATA_PALETTE, &size);
    if (!data || size == 0)
        return;
    TPalette palette{};
    std::memcpy(palette.data(), data, std::min(size, sizeof palette));
    const std::int64_t before = InEffect(us);
    if (before == kNone || m_byTime.at(before) != palette) {
        if (m_byTime.size() >= kMaxPalettes) {
            qCWarning(lcClip) << "clip palette change at" << us << "us not followed: more than" << kMaxPalettes
                              << "palettes";
            m_decoderHas = kNone;   // the decoder has one that is not kept
            return;
        }
        m_byTime[us] = palette;
    }
    m_decoderHas = InEffect(us);
}

bool TClipPalettes::Prepare(AVPacket* packet, std::int64_t us)
{
    if (!m_active)
        return true;
    std::size_t size = 0;
    const bool carries = av_packet_get_side_data(packet, AV_PKT_DATA_PALETTE, &size) != nullptr;
    Note(packet, us);
    const std::int64_t due = InEffect(us);
    if (carries || due == kNone || due == m_decoderHas)
        return true;
    std::uint8_t* data = av_packet_new_side_data(packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
    if (!data)
        return false;
    std::memcpy(data, m_byTime.at(due).data(), AVPALETTE_SIZE);
    m_decoderHas = due;
    return true;
}

} // namespace sld::media
