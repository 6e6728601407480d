/*
 * Copies a clip's basics out of a decoder that lives only for the call.
 */
#include "platform/media/ClipProbe.h"

#include "platform/media/ClipDecoder.h"

namespace sld {

TClipProbe ProbeClip(const std::string& path)
{
    media::TClipDecoder decoder(path);
    TClipProbe probe;
    probe.NaturalSize = decoder.NaturalSize();
    // A negative length becomes 0 too, meaning unknown.
    probe.DurationUs = decoder.DurationUs() > 0 ? decoder.DurationUs() : 0;
    probe.FirstFrame = decoder.OpeningPicture();
    return probe;
}

} // namespace sld
