/*
 * Turns frames into part bytes, packs compressed parts into a payload, and joins a payload to an
 * executable or cuts it off again. A part goes from EncodePart through TPayloadWriter, which holds
 * the zlib streams in the order they were added until Build lays them out. AttachPayload and
 * StripPayload both find an existing payload through carriedPayload, so they agree on where the
 * executable ends.
 */
#include "demo/PayloadWriter.h"

#include "demo/Payload.h"
#include "platform/io/ByteReader.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace sld {

std::vector<std::uint8_t> EncodePart(const TDemoFrame& frame)
{
    TMemoryStream out;
    for (const auto& item : frame)
        item->SaveToStream(out);
    out.WriteU16(0);  // part terminator
    return out.TakeBytes();
}

std::vector<std::uint8_t> CompressPart(std::span<const std::uint8_t> data, int level)
{
    // The worst-case size goes in as the room compress2 may use; the same variable comes back as
    // the stream's real length, to which the buffer is then cut.
    uLongf bound = compressBound(uLong(data.size()));
    std::vector<std::uint8_t> out(bound);
    if (compress2(out.data(), &bound, data.data(), uLong(data.size()), level) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(bound);
    return out;
}

void TPayloadWriter::AddPart(std::span<const std::uint8_t> decompressed)
{
    m_parts.push_back(CompressPart(decompressed, 9));
}

void TPayloadWriter::AddCompressedPart(std::vector<std::uint8_t> stream)
{
    m_parts.push_back(std::move(stream));
}

std::vector<std::uint8_t> TPayloadWriter::Build() const
{
    std::vector<std::uint8_t> out(PayloadHeaderSize, 0);
    std::copy_n(PayloadMagic, 6, out.begin());
    std::vector<std::uint32_t> offsets;
    for (const auto& part : m_parts) {
        offsets.push_back(std::uint32_t(out.size()));
        out.insert(out.end(), part.begin(), part.end());
        // Readers take offsets as signed 32-bit numbers. Checking after each append keeps the next
        // offset pushed within that range.
        if (out.size() > 0x7FFFFFFF)
            throw std::length_error("payload larger than 2 GiB");
    }
    std::string table;
    for (std::uint32_t off : offsets)
        putU32(table, off);
    // The count comes last so that a reader can find the table from the payload's end: two parts
    // give 12 bytes, two offsets and then the number 2.
    putU32(table, std::uint32_t(offsets.size()));
    out.insert(out.end(), table.begin(), table.end());
    return out;
}

namespace {

// Offset of the payload a file carries, or none.
std::optional<std::size_t> carriedPayload(std::span<const std::uint8_t> file)
{
    if (file.size() < PayloadOffsetWord + 4)
        return std::nullopt;
    ByteReader r(file);
    r.seek(PayloadOffsetWord);
    const std::int32_t off = r.i32();
    // A negative word fails the first test, before the cast could make it a huge offset. Anything
    // below 256 would overlap the word itself.
    if (off < std::int32_t(PayloadOffsetWord + 4) || std::size_t(off) >= file.size())
        return std::nullopt;
    if (!TDemoPayload::HasPayloadHeader(file.subspan(std::size_t(off))))
        return std::nullopt;
    return std::size_t(off);
}

} // namespace

std::span<const std::uint8_t> StripPayload(std::span<const std::uint8_t> file)
{
    if (auto off = carriedPayload(file))
        return file.first(*off);
    return file;
}

std::vector<std::uint8_t> AttachPayload(std::span<const std::uint8_t> executable,
                                        std::span<const std::uint8_t> payload)
{
    if (executable.size() < PayloadOffsetWord + 4)
        throw std::invalid_argument("executable of " + std::to_string(executable.size()) +
                                    " bytes is too short to carry a payload");
    const auto carried = carriedPayload(executable);
    const auto base = carried ? executable.first(*carried) : executable;
    if (!carried) {
        // A word that is not 0 but leads to no payload header may be the executable's own data, so
        // it is refused rather than overwritten.
        for (std::size_t i = 0; i < 4; ++i)
            if (base[PayloadOffsetWord + i] != 0)
                throw std::invalid_argument(
                    "executable's bytes 252-255 are in use (not a stamped player)");
    }
    if (base.size() + payload.size() > 0x7FFFFFFF)
        throw std::invalid_argument("executable and payload larger than 2 GiB");
    std::vector<std::uint8_t> out(base.begin(), base.end());
    const std::uint32_t off = std::uint32_t(out.size());
    // Lowest byte first: an offset of 0x00012400 is stored as 00 24 01 00.
    for (int i = 0; i < 4; ++i)
        out[PayloadOffsetWord + std::size_t(i)] = std::uint8_t(off >> (8 * i));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

} // namespace sld
