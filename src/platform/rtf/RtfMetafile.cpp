/*
 * Turns metafile bytes into a graphic. A WMF first gets a placeable header, whose bounds and units
 * per inch tell the loader how large the picture is; these come from the window the records set,
 * or from the picture's stated size if there is none. Other kinds are loaded as they are.
 */
#include "platform/io/ByteReader.h"
#include "platform/metafile/MetafilePicture.h"
#include "platform/rtf/RtfPicture.h"

#include <algorithm>
#include <string>

namespace sld {
namespace {

struct WindowBox {
    int orgX = 0, orgY = 0, extX = 0, extY = 0;
};

// The window origin and extent a WMF sets for itself, read from its records.
WindowBox ScanWindow(const QByteArray& wmf)
{
    ByteReader r(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(wmf.constData()),
                                               static_cast<std::size_t>(wmf.size())));
    WindowBox box;
    r.skip(2, "metafile type");
    const std::uint16_t headerWords = r.u16("metafile header size");
    r.seek(std::size_t(headerWords) * 2, "metafile records");
    while (r.remaining() >= 6) {
        const std::uint32_t words = r.u32("record size");
        const std::uint16_t function = r.u16("record function");
        // A record counts its own six-byte head as three words, so a smaller size would make words
        // - 3 wrap round; function 0 ends the list.
        if (words < 3 || function == 0)
            break;
        ByteReader params = r.sub(std::min<std::size_t>((std::size_t(words) - 3) * 2, r.remaining()),
                                  "record");
        // Both records store y before x, so the reads must keep that order. When a record is
        // repeated, the last one wins.
        if ((function == 0x020B || function == 0x020C) && params.remaining() >= 4) {
            const int y = params.i16(), x = params.i16();
            if (function == 0x020B) { box.orgX = x; box.orgY = y; }
            else { box.extX = x; box.extY = y; }
        }
    }
    return box;
}

// Holds a bound within 16 bits: 32000 + 2000 becomes 32767, where a plain cast would wrap to
// -31536.
std::int16_t Clamp16(long long v) { return static_cast<std::int16_t>(std::clamp<long long>(v, -32768, 32767)); }

QByteArray PlaceableWmf(const RtfPictureSpec& spec, const QByteArray& wmf)
{
    WindowBox box = ScanWindow(wmf);
    int inch = 1440;
    if (box.extX == 0 || box.extY == 0) {
        // No window of its own: the picture's size in HIMETRIC, written in twips.
        box = WindowBox{0, 0, spec.picw * 1440 / 2540, spec.pich * 1440 / 2540};
    } else if (spec.picw > 0) {
        // Window units per inch, from the width alone: 1000 units across 5080 HIMETRIC (two
        // inches) give 500. A mirrored window has a negative extent, hence the absolute value; the
        // clamp keeps the result nonzero and within its 16-bit field.
        inch = static_cast<int>(std::clamp<long long>(
            std::llabs(static_cast<long long>(box.extX)) * 2540 / spec.picw, 1, 65535));
    }
    std::string head;
    putU32(head, 0x9AC6CDD7u);
    putU16(head, 0);
    const std::int16_t bounds[4] = {Clamp16(box.orgX), Clamp16(box.orgY),
                                    Clamp16(static_cast<long long>(box.orgX) + box.extX),
                                    Clamp16(static_cast<long long>(box.orgY) + box.extY)};
    for (std::int16_t b : bounds)
        putU16(head, static_cast<std::uint16_t>(b));
    putU16(head, static_cast<std::uint16_t>(inch));
    putU32(head, 0);
    // The checksum is the XOR of the ten little-endian words before it, so it has to be computed
    // after every other field is written.
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i + 1 < head.size(); i += 2)
        sum ^= static_cast<std::uint16_t>(static_cast<unsigned char>(head[i])
                                          | (static_cast<unsigned char>(head[i + 1]) << 8));
    putU16(head, sum);
    return QByteArray(head.data(), static_cast<qsizetype>(head.size())) + wmf;
}

} // namespace

std::shared_ptr<const TGraphic> MakeRtfMetafile(const RtfPictureSpec& spec, const QByteArray& data)
{
    auto picture = std::make_shared<TMetafilePicture>();
    picture->LoadFromBytes(spec.kind == RtfPictureKind::Wmf ? PlaceableWmf(spec, data) : data);
    return picture;
}

} // namespace sld
