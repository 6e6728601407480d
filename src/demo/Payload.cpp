#include "demo/Payload.h"

#include "demo/DemoClasses.h"
#include "platform/io/ByteReader.h"
#include "platform/picture/Graphic.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace sld {

namespace {

// A zlib stream read piecewise from a bounded input; the decompressed
// bytes are counted so damage can be placed.
class TInflateStream {
public:
    TInflateStream(std::span<const std::uint8_t> input, int part) : m_part(part)
    {
        std::memset(&m_z, 0, sizeof m_z);
        if (inflateInit(&m_z) != Z_OK)
            throw std::bad_alloc();
        m_z.next_in = const_cast<Bytef*>(input.data());
        m_z.avail_in = uInt(std::min<std::size_t>(input.size(), 0x7FFFFFFF));
    }
    ~TInflateStream() { inflateEnd(&m_z); }
    TInflateStream(const TInflateStream&) = delete;
    TInflateStream& operator=(const TInflateStream&) = delete;

    std::uint64_t Position() const { return m_total; }

    // Fills up to n bytes; fewer only when the stream has ended.
    std::size_t Read(std::uint8_t* dst, std::size_t n)
    {
        std::size_t got = 0;
        while (got < n && !m_ended) {
            m_z.next_out = dst + got;
            m_z.avail_out = uInt(std::min<std::size_t>(n - got, 1u << 30));
            const uInt before = m_z.avail_out;
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            const std::size_t produced = before - m_z.avail_out;
            got += produced;
            m_total += produced;
            if (rc == Z_STREAM_END) {
                m_ended = true;
            } else if (rc == Z_BUF_ERROR && produced == 0) {
                throw TDemoDataError("compressed data ends before the part's end", m_part,
                                     std::int64_t(m_total));
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                throw TDemoDataError(std::string("compressed data damaged (") +
                                         (m_z.msg ? m_z.msg : "inflate error") + ")",
                                     m_part, std::int64_t(m_total));
            }
        }
        return got;
    }

    void ReadExact(std::uint8_t* dst, std::size_t n, const char* what)
    {
        const std::uint64_t at = m_total;
        if (Read(dst, n) != n)
            throw TDemoDataError(std::string("part ends inside ") + what, m_part, std::int64_t(at));
    }

private:
    z_stream m_z;
    int m_part;
    std::uint64_t m_total = 0;
    bool m_ended = false;
};

std::vector<std::uint8_t> readWholeRange(std::ifstream& in, std::uint64_t from, std::uint64_t size,
                                         const std::string& path)
{
    std::vector<std::uint8_t> bytes(size);
    in.seekg(std::streamoff(from));
    if (size && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        throw TDemoDataError("cannot read " + path);
    return bytes;
}

std::uint64_t fileSize(std::ifstream& in)
{
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(0);
    return end < 0 ? 0 : std::uint64_t(end);
}

std::ifstream openFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw TDemoDataError("cannot open " + path);
    return in;
}

// Payload offset from the word at 252 of a file of the given size, checked.
std::uint64_t checkedPayloadOffset(std::span<const std::uint8_t> word4, std::uint64_t size)
{
    ByteReader r(word4);
    const std::int32_t offset = r.i32("payload offset word");
    if (offset < 0 || std::uint64_t(offset) >= size)
        throw TDemoDataError("payload offset " + std::to_string(offset) + " outside the file of " +
                             std::to_string(size) + " bytes", -1, PayloadOffsetWord);
    return std::uint64_t(offset);
}

} // namespace

bool TDemoPayload::HasPayloadHeader(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 7 && std::memcmp(bytes.data(), PayloadMagic, 6) == 0 && bytes[6] == 0;
}

bool TDemoPayload::LoadPayload(const std::string& executablePath)
{
    m_lastError.reset();
    try {
        LoadExecutableFile(executablePath);
        return true;
    } catch (const TDemoDataError& e) {
        m_lastError = e;
    } catch (const std::exception& e) {
        m_lastError = TDemoDataError(e.what());
    }
    return false;
}

void TDemoPayload::LoadExecutableFile(const std::string& path)
{
    std::ifstream in = openFile(path);
    const std::uint64_t size = fileSize(in);
    if (size < PayloadOffsetWord + 4)
        throw TDemoDataError("file of " + std::to_string(size) + " bytes has no payload offset word",
                             -1, -1);
    const auto word = readWholeRange(in, PayloadOffsetWord, 4, path);
    const std::uint64_t offset = checkedPayloadOffset(word, size);
    takePayload(readWholeRange(in, offset, size - offset, path), std::int64_t(offset));
}

void TDemoPayload::LoadBareFile(const std::string& path)
{
    std::ifstream in = openFile(path);
    const std::uint64_t size = fileSize(in);
    takePayload(readWholeRange(in, 0, size, path), 0);
}

void TDemoPayload::LoadAnyFile(const std::string& path)
{
    std::ifstream in = openFile(path);
    const std::uint64_t size = fileSize(in);
    const auto head = readWholeRange(in, 0, std::min<std::uint64_t>(size, 7), path);
    in.close();
    if (HasPayloadHeader(head))
        LoadBareFile(path);
    else
        LoadExecutableFile(path);
}

void TDemoPayload::LoadExecutableBytes(std::span<const std::uint8_t> file)
{
    if (file.size() < PayloadOffsetWord + 4)
        throw TDemoDataError("file of " + std::to_string(file.size()) +
                             " bytes has no payload offset word");
    const std::uint64_t offset = checkedPayloadOffset(file.subspan(PayloadOffsetWord, 4), file.size());
    const auto payload = file.subspan(offset);
    takePayload(std::vector<std::uint8_t>(payload.begin(), payload.end()), std::int64_t(offset));
}

void TDemoPayload::LoadBareBytes(std::vector<std::uint8_t> payload)
{
    takePayload(std::move(payload), 0);
}

void TDemoPayload::takePayload(std::vector<std::uint8_t> payload, std::int64_t fileOffset)
{
    FPayload.clear();
    FPartOffsets.clear();
    FPayloadOffset = fileOffset;
    const std::uint64_t length = payload.size();
    // The part table is read before the header is checked, as it always was;
    // here it is checked before anything is sized from it.
    if (length < 4)
        throw TDemoDataError("payload of " + std::to_string(length) + " bytes has no part count", -1,
                             fileOffset);
    ByteReader reader(payload);
    reader.seek(length - 4);
    const std::int32_t count = reader.i32("part count");
    if (count < 2)
        throw TDemoDataError("part count " + std::to_string(count) + " is below 2", -1,
                             fileOffset + std::int64_t(length) - 4);
    if (4 + 4 * std::uint64_t(count) > length)
        throw TDemoDataError("part table of " + std::to_string(count) + " entries does not fit in " +
                                 std::to_string(length) + " bytes",
                             -1, fileOffset + std::int64_t(length) - 4);
    const std::uint64_t tableStart = length - 4 - 4 * std::uint64_t(count);
    reader.seek(tableStart);
    std::vector<std::int32_t> offsets(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        offsets[std::size_t(i)] = reader.i32("part offset");
        const std::int32_t off = offsets[std::size_t(i)];
        if (off < 0 || std::uint64_t(off) >= length)
            throw TDemoDataError("offset " + std::to_string(off) + " of part " + std::to_string(i) +
                                     " outside the payload of " + std::to_string(length) + " bytes",
                                 -1, fileOffset + std::int64_t(tableStart) + 4 * i);
    }
    // The header: the six characters and a 0 byte, compared as texts; a
    // payload shorter than the header compares its missing bytes as 0.
    std::uint8_t header[PayloadHeaderSize] = {};
    std::memcpy(header, payload.data(), std::min<std::size_t>(length, PayloadHeaderSize));
    if (!HasPayloadHeader(header))
        throw TDemoDataError("header is not \"SLD2.0\"", -1, fileOffset);
    FPayload = std::move(payload);
    FPartOffsets = std::move(offsets);
}

std::unique_ptr<TDemoFrame> TDemoPayload::LoadPart(int index, std::vector<TRecordHeader>* headers) const
{
    if (headers)
        headers->clear();
    if (index < 0 || index >= PartCount())
        throw TDemoDataError("no part " + std::to_string(index), index);
    const std::size_t start = std::size_t(FPartOffsets[std::size_t(index)]);
    TInflateStream inflater(std::span<const std::uint8_t>(FPayload).subspan(start), index);
    auto frame = std::make_unique<TDemoFrame>();
    // One scratch stream for every record of the part; it grows only as
    // far as decompressed bytes actually arrive.
    TMemoryStream scratch;
    constexpr std::size_t firstChunk = 64 * 1024;
    for (;;) {
        scratch.Clear();
        const std::uint64_t recordStart = inflater.Position();
        std::uint8_t idBytes[2];
        inflater.ReadExact(idBytes, 2, "a record's class id (no terminator)");
        TRecordHeader header;
        header.ClassId = std::uint16_t(idBytes[0] | (idBytes[1] << 8));
        if (header.ClassId == ClassIdTerminator)
            break;
        std::uint8_t sizeBytes[4];
        inflater.ReadExact(sizeBytes, 4, "a record's size");
        header.Size = std::int32_t(std::uint32_t(sizeBytes[0]) | (std::uint32_t(sizeBytes[1]) << 8) |
                                   (std::uint32_t(sizeBytes[2]) << 16) |
                                   (std::uint32_t(sizeBytes[3]) << 24));
        if (header.Size < std::int32_t(RecordHeaderSize))
            throw TDemoDataError("record size " + std::to_string(header.Size) + " is below 6", index,
                                 std::int64_t(recordStart));
        const std::size_t body = std::size_t(header.Size) - RecordHeaderSize;
        auto& data = scratch.Data();
        std::size_t have = 0;
        while (have < body) {
            const std::size_t want = std::min(body, std::max(firstChunk, 2 * have));
            data.resize(want);
            const std::size_t got = inflater.Read(data.data() + have, want - have);
            have += got;
            if (have < want)
                throw TDemoDataError("record size " + std::to_string(header.Size) +
                                         " runs past the part's end (" + std::to_string(have) +
                                         " body bytes there)",
                                     index, std::int64_t(recordStart));
        }
        data.resize(body);
        scratch.Seek(0);
        // A record's own decoding errors are damaged data too; where they
        // happened goes with them. (A clip file that cannot be created is
        // not damage and passes through as it is.)
        const auto damaged = [&](const std::exception& e) {
            const char* name = ClassNameOf(header.ClassId);
            return TDemoDataError(std::string(name ? name : "record") + ": " + e.what(), index,
                                  std::int64_t(recordStart));
        };
        try {
            auto record = CreateRecord(scratch, header);
            if (record) {
                frame->Add(std::move(record));
                if (headers)
                    headers->push_back(header);
            }
        } catch (const ReadError& e) {
            throw damaged(e);
        } catch (const PictureError& e) {
            throw damaged(e);
        } catch (const ERecordError& e) {
            throw damaged(e);
        }
    }
    return frame;
}

std::vector<std::uint8_t> TDemoPayload::DecompressPart(int index) const
{
    if (index < 0 || index >= PartCount())
        throw TDemoDataError("no part " + std::to_string(index), index);
    const std::size_t start = std::size_t(FPartOffsets[std::size_t(index)]);
    TInflateStream inflater(std::span<const std::uint8_t>(FPayload).subspan(start), index);
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const std::size_t got = inflater.Read(chunk, sizeof chunk);
        out.insert(out.end(), chunk, chunk + got);
        if (got < sizeof chunk)
            break;
    }
    return out;
}

} // namespace sld
