#include "platform/media/ClipProbe.h"

#include "platform/media/ClipDecoder.h"
#include "platform/media/MediaError.h"

namespace sld {

TClipProbe ProbeClip(const std::string& path)
{
    media::TClipDecoder decoder(path);
    TClipProbe probe;
    probe.NaturalSize = decoder.NaturalSize();
    probe.DurationUs = decoder.DurationUs() > 0 ? decoder.DurationUs() : 0;
    probe.FirstFrame = decoder.FrameAt(0).image;
    if (probe.FirstFrame.isNull())
        throw MediaError("no picture could be decoded at the clip's start");
    return probe;
}

} // namespace sld
