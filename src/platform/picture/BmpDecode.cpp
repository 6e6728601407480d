/*
 * Cuts the pixel data out of a checked BMP file image and has it decoded opaque.
 */
#include "platform/picture/BmpDecode.h"

namespace sld {

bool IsPlainBmp(const BmpLayout& layout)
{
    return !layout.RunLength() && !layout.Embedded();
}

QImage DecodePlainBmp(std::span<const std::uint8_t> file, const BmpLayout& l, uchar* into)
{
    return DecodeDibPixels(l, file.subspan(l.pixelOffset), DibAlpha::Opaque, into);
}

} // namespace sld
