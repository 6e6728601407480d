/*
 * Inflates a part, walks its records up to the terminator and decodes the bitmaps, metafiles and
 * clips found in them, keeping none of the results. The constructor learns the inflated sizes
 * through the payload's own decompressor, outside Run, so that Run can allocate its buffer once at
 * the exact size. A failure in zlib, a bitmap or the clip file is thrown as std::runtime_error.
 */
#include "StockFloor.h"

#include "demo/DemoClasses.h"
#include "demo/DemoComponent.h"
#include "platform/io/ByteReader.h"
#include "platform/media/ClipDecoder.h"
#include "platform/metafile/MetafilePicture.h"

#include <QImage>

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace sld::bench {

std::size_t InflateWithZlib(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::runtime_error("inflateInit");
    // zlib declares next_in without const by default, but inflate only reads from it.
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // Z_FINISH asks for everything in one call, so anything but Z_STREAM_END, a full output buffer
    // included, counts as failure. Input past the stream's end is left unread.
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t produced = z.total_out;
    // Released before the result is checked, so the throw below leaks nothing.
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("zlib could not inflate a part");
    return produced;
}

// The view borrows the payload's bytes and runs on to their end, past this part's own stream.
std::span<const std::uint8_t> PartStream(const TDemoPayload& Payload, int Part)
{
    return std::span<const std::uint8_t>(Payload.FPayload)
        .subspan(std::size_t(Payload.FPartOffsets[std::size_t(Part)]));
}

namespace {

// The file image of a record body's first big part of kind 160, if any.
std::span<const std::uint8_t> fileImage(ByteReader body)
{
    while (!body.atEnd()) {
        const std::uint8_t kind = body.u8("kind");
        if (kind == EndMarker)
            break;
        // Big parts carry a 32-bit length and the others a 16-bit one; reading the wrong width
        // would lose the place of the next part.
        if (IsBigPartKind(kind)) {
            const std::uint32_t n = body.u32("big part length");
            if (kind == KindFileImage)
                return body.take(n);
            body.skip(n);
        } else {
            body.skip(body.u16("part length"));
        }
    }
    return {};
}

} // namespace

// Only a reference to the payload is kept, so it must outlive this object. The process id in the
// path keeps concurrent processes off each other's clip file.
TStockFloor::TStockFloor(const TDemoPayload& Payload) : FPayload(Payload)
{
    for (int i = 0; i < Payload.PartCount(); ++i)
        FSizes.push_back(Payload.DecompressPart(i).size());
    FClipPath = "/tmp/sldbench-floor-" + std::to_string(getpid()) + ".avi";
}

void TStockFloor::Run(int Part)
{
    const std::size_t size = FSizes[std::size_t(Part)];
    // Plain new leaves the bytes uninitialised; std::make_unique would zero them and add that to
    // the measured time.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
    InflateWithZlib(PartStream(FPayload, Part), std::span(buffer.get(), size));
    ByteReader part(std::span<const std::uint8_t>(buffer.get(), size));
    std::unique_ptr<media::TClipDecoder> clip;
    for (;;) {
        const std::uint16_t id = part.u16("class id");
        if (id == ClassIdTerminator)
            break;
        const std::int32_t recordSize = part.i32("record size");
        // The stored size counts the record's header as well, hence the subtraction.
        ByteReader body = part.sub(std::size_t(recordSize) - RecordHeaderSize, "body");
        const auto image = fileImage(body);
        if (image.empty())
            continue;
        if (id == ClassIdBitmap) {
            QImage picture;
            if (!picture.loadFromData(image.data(), int(image.size()), "BMP"))
                throw std::runtime_error("floor: a bitmap did not decode");
        } else if (id == ClassIdMetafile) {
            TMetafilePicture picture;
            picture.LoadFromBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(image.data()),
                                                          qsizetype(image.size())));
        } else if (id == ClassIdAVI) {
            std::FILE* f = std::fopen(FClipPath.c_str(), "wb");
            if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f))
                throw std::runtime_error("floor: cannot write " + FClipPath);
            clip = std::make_unique<media::TClipDecoder>(FClipPath);
            clip->FrameAt(0);  // its first picture decoded
        }
    }
    // The decoder goes before its file does. For a part without a clip the removal finds nothing,
    // and its result is ignored.
    clip.reset();
    std::remove(FClipPath.c_str());
}

} // namespace sld::bench
