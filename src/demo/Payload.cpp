#include "demo/Payload.h"

#include "platform/io/ByteReader.h"

#include <libdeflate.h>
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

namespace sld {

namespace {

// Where a part's compressed bytes can lie: from its offset to the part
// table. The next part's offset, if one follows, says how long the stream
// most likely is (stored parts lie back to back), which sizes the first try.
struct TPartInput {
    std::span<const std::uint8_t> Available;
    std::size_t Likely;
};

TPartInput partInput(const std::vector<std::uint8_t>& payload, const std::vector<std::int32_t>& offsets,
                     int index)
{
    const std::size_t start = std::size_t(offsets[std::size_t(index)]);
    const std::size_t tableStart = payload.size() - 4 - 4 * offsets.size();
    const std::size_t end = std::max(start, tableStart);
    std::size_t next = end;
    for (const std::int32_t o : offsets)
        if (std::size_t(o) > start && std::size_t(o) < next)
            next = std::size_t(o);
    return {std::span<const std::uint8_t>(payload).subspan(start, end - start), next - start};
}

// What zlib's result rc means for the part, placed at the decompressed
// offset it got to, with the compressed byte it had read up to.
TDemoDataError zlibDamage(int rc, const z_stream& z, int part)
{
    const std::string where = " at compressed byte " + std::to_string(z.total_in) + " of the part";
    if (rc == Z_BUF_ERROR)
        return TDemoDataError("compressed data ends before the part's end" + where, part,
                              std::int64_t(z.total_out));
    return TDemoDataError("compressed data damaged (" + std::string(z.msg ? z.msg : "inflate error") + ")" + where,
                          part, std::int64_t(z.total_out));
}

// libdeflate only says that the data is bad; zlib, run again over it with
// its output thrown away, says what and where, for the error's place.
TDemoDataError locateDamage(std::span<const std::uint8_t> available, int part, TInflateWork& work)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::bad_alloc();
    z.next_in = const_cast<Bytef*>(available.data());
    z.avail_in = uInt(std::min<std::size_t>(available.size(), 0x7FFFFFFF));
    std::uint8_t sink[64 * 1024];
    int rc = Z_OK;
    do {
        z.next_out = sink;
        z.avail_out = sizeof sink;
        rc = inflate(&z, Z_NO_FLUSH);
    } while (rc == Z_OK);
    const TDemoDataError error = zlibDamage(rc, z, part);
    work = {z.total_in, z.total_out};
    inflateEnd(&z);
    return error;
}

} // namespace

TInflateBuffer::~TInflateBuffer()
{
    release();
}

void TInflateBuffer::TFreeInflater::operator()(libdeflate_decompressor* inflater) const
{
    libdeflate_free_decompressor(inflater);
}

void TInflateBuffer::release()
{
    if (m_data)
        munmap(m_data, m_capacity);
    m_data = nullptr;
    m_capacity = 0;
}

// Fresh anonymous pages, given back whole by release; MAP_NORESERVE, since
// only the pages written to are ever used.
void TInflateBuffer::map(std::size_t size)
{
    release();
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    m_data = static_cast<std::uint8_t*>(p);
    m_capacity = size;
}

std::span<const std::uint8_t> TInflateBuffer::Inflate(std::span<const std::uint8_t> available,
                                                     std::size_t likelyCompressed, int part,
                                                     std::size_t limit,
                                                     std::optional<TDemoDataError>* damage)
{
    // Deflate cannot expand data more than 1032 to 1, so no part needs more
    // room than that; and none may have more than limit, whatever its data
    // claims.
    const std::size_t cap = std::min<std::size_t>(limit, available.size() * std::size_t(1032) + 1024);
    if (!m_triedReserve) {
        m_triedReserve = true;
        try {
            map(MaxInflatedPart);
        } catch (const std::bad_alloc&) {
            // Strict accounting of address space: grow by doubling instead.
        }
    }
    if (!m_inflater)
        m_inflater.reset(libdeflate_alloc_decompressor());
    if (!m_inflater)
        throw std::bad_alloc();
    std::size_t room = std::min(cap, std::max<std::size_t>(64 * 1024, likelyCompressed * 4));
    for (;;) {
        if (m_capacity < room)
            map(room);
        // The whole room there is, so a part larger than the first guess
        // fits at once in a buffer an earlier part has grown.
        const std::size_t offered = std::min(m_capacity, cap);
        std::size_t consumed = 0, produced = 0;
        const libdeflate_result rc = libdeflate_zlib_decompress_ex(
            m_inflater.get(), available.data(), available.size(), m_data, offered, &consumed, &produced);
        if (rc == LIBDEFLATE_SUCCESS) {
            m_work = {consumed, produced};
            return {m_data, produced};
        }
        if (rc != LIBDEFLATE_INSUFFICIENT_SPACE) {
            if (!damage)
                throw locateDamage(available, part, m_work);
            return inflatePrefix(available, part, cap, *damage);
        }
        if (offered >= cap)
            throw tooLarge(available, part, cap);
        room = offered > cap / 2 ? cap : offered * 2;
    }
}

// Placed where the room ran out: the decompressed offset past which the
// part may not go. The compressed bytes read are not known; all of them
// are counted.
TDemoDataError TInflateBuffer::tooLarge(std::span<const std::uint8_t> available, int part, std::size_t cap)
{
    m_work = {available.size(), cap};
    return TDemoDataError("part inflates to more than " + std::to_string(cap) + " bytes", part, std::int64_t(cap));
}

std::span<const std::uint8_t> TInflateBuffer::inflatePrefix(std::span<const std::uint8_t> available,
                                                           int part, std::size_t cap,
                                                           std::optional<TDemoDataError>& damage)
{
    for (std::size_t room = std::min(m_capacity, cap);;) {
        if (m_capacity < room)
            map(room);
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            throw std::bad_alloc();
        z.next_in = const_cast<Bytef*>(available.data());
        z.avail_in = uInt(std::min<std::size_t>(available.size(), 0x7FFFFFFF));
        z.next_out = m_data;
        z.avail_out = uInt(std::min<std::size_t>(room, 0xFFFFFFFF));
        int rc = Z_OK;
        while (rc == Z_OK && z.avail_out > 0)
            rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = z.total_out;
        const TDemoDataError error = zlibDamage(rc, z, part);
        m_work = {z.total_in, produced};
        inflateEnd(&z);
        if (produced < room || rc == Z_STREAM_END) {
            // Ended, or failed with room to spare: what came out is all there is.
            if (rc != Z_STREAM_END)
                damage = error;
            return {m_data, produced};
        }
        // The room is full before zlib has failed: try again with more.
        if (room >= cap)
            throw tooLarge(available, part, cap);
        room = room > cap / 2 ? cap : std::max<std::size_t>(room * 2, 64 * 1024);
    }
}

namespace {

// A file opened for reading, with its size, read from once for every load.
struct TOpenFile {
    std::ifstream In;
    std::uint64_t Size = 0;
    std::string Path;
};

std::string systemReason(int err)
{
    return std::error_code(err, std::generic_category()).message();
}

TOpenFile openFile(const std::string& path)
{
    // A directory opens as a stream too; it is named for what it is.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw TDemoDataError("cannot read " + path + ": " + systemReason(EISDIR));
    errno = 0;
    TOpenFile file{std::ifstream(path, std::ios::binary), 0, path};
    if (!file.In)
        throw TDemoDataError("cannot read " + path + ": " + systemReason(errno ? errno : EIO));
    file.In.seekg(0, std::ios::end);
    const auto end = file.In.tellg();
    file.Size = end < 0 ? 0 : std::uint64_t(end);
    return file;
}

std::vector<std::uint8_t> readRange(TOpenFile& file, std::uint64_t from, std::uint64_t size)
{
    std::vector<std::uint8_t> bytes(size);
    file.In.seekg(std::streamoff(from));
    if (size && !file.In.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        throw TDemoDataError("cannot read " + file.Path);
    return bytes;
}

void requireOffsetWord(std::uint64_t size)
{
    if (size < PayloadOffsetWord + 4)
        throw TDemoDataError("file of " + std::to_string(size) + " bytes has no payload offset word");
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

// The payload an executable file carries, found through its word at 252,
// and where it begins in the file.
struct TCarriedPayload {
    std::vector<std::uint8_t> Bytes;
    std::int64_t Offset;
};

TCarriedPayload executablePayload(TOpenFile& file)
{
    requireOffsetWord(file.Size);
    const std::uint64_t offset = checkedPayloadOffset(readRange(file, PayloadOffsetWord, 4), file.Size);
    return {readRange(file, offset, file.Size - offset), std::int64_t(offset)};
}

// Reads count bytes at an offset of the file (fewer at its end).
using TReadAt = std::function<std::vector<std::uint8_t>(std::uint64_t offset, std::uint64_t count)>;

// The header at 0, else the header where the word at 252 points: a word of
// 0 (a player with nothing stamped) or one pointing outside the file or at
// anything but the header leaves no presentation to find.
TPayloadPlace locate(std::uint64_t size, const TReadAt& readAt)
{
    if (TDemoPayload::HasPayloadHeader(readAt(0, std::min<std::uint64_t>(size, 7))))
        return TPayloadPlace::Bare;
    if (size < PayloadOffsetWord + 4)
        return TPayloadPlace::None;
    const std::vector<std::uint8_t> word = readAt(PayloadOffsetWord, 4);
    const std::int32_t offset = ByteReader(word).i32("payload offset word");
    if (offset <= 0 || std::uint64_t(offset) >= size)
        return TPayloadPlace::None;
    const std::uint64_t at = std::uint64_t(offset);
    return TDemoPayload::HasPayloadHeader(readAt(at, std::min<std::uint64_t>(size - at, 7)))
               ? TPayloadPlace::Carried
               : TPayloadPlace::None;
}

TPayloadPlace locate(TOpenFile& file)
{
    return locate(file.Size, [&](std::uint64_t offset, std::uint64_t count) {
        return readRange(file, offset, count);
    });
}

} // namespace

bool TDemoPayload::HasPayloadHeader(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 7 && std::memcmp(bytes.data(), PayloadMagic, 6) == 0 && bytes[6] == 0;
}

bool TDemoPayload::LoadPayload(const std::string& path)
{
    m_lastError.reset();
    try {
        // An ELF or Windows executable never begins with the payload header,
        // so the player's own file is read through its word at 252 as ever.
        LoadAnyFile(path);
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
    TOpenFile file = openFile(path);
    TCarriedPayload carried = executablePayload(file);
    takePayload(std::move(carried.Bytes), carried.Offset);
}

void TDemoPayload::LoadBareFile(const std::string& path)
{
    TOpenFile file = openFile(path);
    takePayload(readRange(file, 0, file.Size), 0);
}

// One opening of the file decides and loads.
void TDemoPayload::LoadAnyFile(const std::string& path)
{
    TOpenFile file = openFile(path);
    switch (locate(file)) {
    case TPayloadPlace::Bare:
        takePayload(readRange(file, 0, file.Size), 0);
        return;
    case TPayloadPlace::Carried: {
        TCarriedPayload carried = executablePayload(file);
        takePayload(std::move(carried.Bytes), carried.Offset);
        return;
    }
    case TPayloadPlace::None:
        break;
    }
    throw TNoPresentationError(path);
}

void TDemoPayload::LoadAnyBytes(std::vector<std::uint8_t> file, const std::string& name)
{
    switch (LocatePayload(file)) {
    case TPayloadPlace::Bare:
        takePayload(std::move(file), 0);
        return;
    case TPayloadPlace::Carried:
        LoadExecutableBytes(file);
        return;
    case TPayloadPlace::None:
        break;
    }
    throw TNoPresentationError(name);
}

TPayloadPlace TDemoPayload::LocatePayload(const std::string& path)
{
    TOpenFile file = openFile(path);
    return locate(file);
}

TPayloadPlace TDemoPayload::LocatePayload(std::span<const std::uint8_t> file)
{
    return locate(file.size(), [&](std::uint64_t offset, std::uint64_t count) {
        const auto bytes = file.subspan(std::size_t(offset), std::size_t(count));
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    });
}

bool TDemoPayload::HasPayloadWord(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char word[4] = {};
    in.seekg(std::streamoff(PayloadOffsetWord));
    return in.read(word, 4) && (word[0] | word[1] | word[2] | word[3]) != 0;
}

void TDemoPayload::LoadExecutableBytes(std::span<const std::uint8_t> file)
{
    requireOffsetWord(file.size());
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
    // The header: the six characters and a 0 byte. The part table above
    // makes the payload at least 12 bytes long, so the header is there.
    if (!HasPayloadHeader(payload))
        throw TDemoDataError("header is not \"SLD2.0\"", -1, fileOffset);
    FPayload = std::move(payload);
    FPartOffsets = std::move(offsets);
}

std::unique_ptr<TDemoFrame> TDemoPayload::LoadPart(int index, std::vector<TRecordHeader>* headers) const
{
    return loadPart(index, headers, nullptr);
}

std::unique_ptr<TDemoFrame> TDemoPayload::LoadPart(int index, TPartObserver& observer) const
{
    return loadPart(index, nullptr, &observer);
}

std::unique_ptr<TDemoFrame> TDemoPayload::loadPart(int index, std::vector<TRecordHeader>* headers,
                                                   TPartObserver* observer) const
{
    if (headers)
        headers->clear();
    TInflatedPart part;
    part.Index = index;
    try {
        if (index < 0 || index >= PartCount())
            throw TDemoDataError("no part " + std::to_string(index), index);
        // The whole part at once; every record is read in place from it, so
        // a big part (a clip) goes from here straight to its destination.
        // Damage is kept for when the records run into it.
        part.Bytes = inflate(index, &part.Damage);
    } catch (const TDemoDataError& e) {
        if (observer)
            observer->Refused(nullptr, e);
        throw;
    }
    part.Owner = m_inflated.Owner();
    return ReadPartRecords(part, headers, observer);
}

std::vector<std::uint8_t> TDemoPayload::DecompressPart(int index) const
{
    if (index < 0 || index >= PartCount())
        throw TDemoDataError("no part " + std::to_string(index), index);
    const auto part = inflate(index);
    return std::vector<std::uint8_t>(part.begin(), part.end());
}

std::span<const std::uint8_t> TDemoPayload::inflate(int index, std::optional<TDemoDataError>* damage) const
{
    const TPartInput input = partInput(FPayload, FPartOffsets, index);
    return m_inflated.ForWriting().Inflate(input.Available, input.Likely, index, MaxInflatedPart, damage);
}

} // namespace sld
