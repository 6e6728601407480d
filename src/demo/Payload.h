#pragma once
// The demo payload: the presentation carried behind the player's executable
// (the 32-bit word at file offset 252 gives its offset) or stored on its own.
//
//   0          "SLD2.0" and four bytes (byte 6 must be 0)
//   10 ...     one zlib stream per part; part 0 is the common part,
//              part k + 1 holds slide k
//   L-4-4N     N signed 32-bit part offsets, from the payload's first byte
//   L-4        N, the number of parts
//
// A decompressed part is a sequence of records (u16 class id, i32 size
// counting the 6 header bytes, body) closed by a class id of 0. A part is
// inflated whole, with libdeflate, into one buffer the records are read
// from in place.
//
// Everything read from the file is checked before it is used: an offset
// outside the file or payload, a part table that does not fit, fewer than
// two parts, a record size below 6 or beyond the part are damaged data,
// refused with TDemoDataError (message 100) before anything is sized from
// them.

#include "demo/DemoFrame.h"
#include "demo/DemoError.h"
#include "demo/PartReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct libdeflate_decompressor;

namespace sld {

constexpr std::size_t PayloadOffsetWord = 252;  // file offset of the payload offset word
constexpr std::size_t PayloadHeaderSize = 10;
constexpr const char* PayloadMagic = "SLD2.0";
// No part may inflate to more than this, whatever its data says.
constexpr std::size_t MaxInflatedPart = std::size_t(512) << 20;

// What one inflating cost: compressed bytes read and bytes that came out, of
// its last pass (a damaged part is inflated once more to place the damage;
// where the room grows by doubling, the tries before the last add at most
// as much again).
struct TInflateWork {
    std::size_t In = 0;
    std::size_t Out = 0;
};

// The buffer parts are inflated into, whole: the records are read in place
// from it. It is kept and reused from part to part, so its pages are not
// faulted in afresh for every slide. It is address space reserved once for
// the largest part allowed; only the pages the data reaches become memory,
// so it holds as much as the largest part inflated so far, and no part is
// ever inflated twice to find its size. Where the system refuses such a
// reservation, the room starts from a guess and doubles instead (each try
// given back to the system). Copying one gives an empty buffer.
class TInflateBuffer {
public:
    // reserve false: always grow by doubling (as where reserving fails).
    explicit TInflateBuffer(bool reserve = true) : m_triedReserve(!reserve) {}
    ~TInflateBuffer();
    TInflateBuffer(const TInflateBuffer&) {}
    TInflateBuffer& operator=(const TInflateBuffer&) { return *this; }

    // Inflates the zlib stream at the start of available (bytes after its
    // end are not read) and returns its bytes, valid until the next call.
    // The room is the most deflate can expand available, at most limit;
    // likelyCompressed, the stream's probable length, sizes the first try
    // when the room has to grow by doubling. Throws TDemoDataError for the
    // given part when the data is damaged, cut short or inflates beyond
    // that (placed at the offset where the room ends); damage is placed
    // (decompressed offset, compressed byte) by a second look with zlib.
    // With damage given, damaged or cut data does not throw: the bytes that
    // came out before it are returned and *damage says what went wrong
    // where, for a reader that stops early (at a part's terminator) and
    // never reaches it, as a streaming reader would not.
    std::span<const std::uint8_t> Inflate(std::span<const std::uint8_t> available,
                                          std::size_t likelyCompressed, int part,
                                          std::size_t limit = MaxInflatedPart,
                                          std::optional<TDemoDataError>* damage = nullptr);

    std::size_t Capacity() const { return m_capacity; }
    // The work of the last Inflate, whether it returned or threw.
    const TInflateWork& Work() const { return m_work; }

private:
    TDemoDataError tooLarge(std::span<const std::uint8_t> available, int part, std::size_t cap);
    void release();
    void map(std::size_t size);
    // The bytes zlib gets out of available before it fails, into the room.
    std::span<const std::uint8_t> inflatePrefix(std::span<const std::uint8_t> available, int part,
                                                std::size_t cap, std::optional<TDemoDataError>& damage);

    struct TFreeInflater {
        void operator()(libdeflate_decompressor* inflater) const;
    };
    // Made on the first part and kept for the next ones.
    std::unique_ptr<libdeflate_decompressor, TFreeInflater> m_inflater;
    std::uint8_t* m_data = nullptr;
    std::size_t m_capacity = 0;
    bool m_triedReserve = false;
    TInflateWork m_work;
};

// The buffer parts are inflated into, shared with the pictures that read
// their bytes in place from it. While something still holds the kept buffer
// the next part goes into a fresh one, so earlier frames never change under
// their holders; a copy of the payload gets a buffer of its own.
class TSharedInflateBuffer {
public:
    TSharedInflateBuffer() = default;
    TSharedInflateBuffer(const TSharedInflateBuffer&) {}
    TSharedInflateBuffer& operator=(const TSharedInflateBuffer&) { return *this; }

    // The kept buffer when nothing else holds it, else a new one.
    TInflateBuffer& ForWriting()
    {
        if (!m_buffer || m_buffer.use_count() > 1)
            m_buffer = std::make_shared<TInflateBuffer>();
        return *m_buffer;
    }
    // Keeps the bytes last inflated alive for as long as it is held.
    std::shared_ptr<const void> Owner() const { return m_buffer; }
    // The work of the last part inflated.
    TInflateWork Work() const { return m_buffer ? m_buffer->Work() : TInflateWork{}; }

private:
    std::shared_ptr<TInflateBuffer> m_buffer;
};

// Where a file holds its presentation: as a bare payload ("SLD2.0" at
// offset 0) or carried behind an executable (the header at the offset its
// word at 252 names, as in our shows and the old Windows ones), or nowhere.
enum class TPayloadPlace { None, Bare, Carried };

class TDemoPayload {
public:
    // The whole payload, header and part table included.
    std::vector<std::uint8_t> FPayload;
    // The part table's offsets, from the payload's first byte.
    std::vector<std::int32_t> FPartOffsets;
    // Where the payload began in the file it was read from (0 when bare).
    std::int64_t FPayloadOffset = 0;

    // The player's step: reads the payload from the file at path, its own
    // executable (OwnExecutablePath()) or the show it was given by name: an
    // executable carrying a payload, or a bare payload (LoadAnyFile). False
    // when the file cannot be read or its payload is damaged or its header
    // wrong; LastError() then says what and where.
    bool LoadPayload(const std::string& path);
    const std::optional<TDemoDataError>& LastError() const { return m_lastError; }

    // Throwing forms for sldtool and tests. An executable's payload is found
    // through its word at 252; a bare payload is the file itself.
    void LoadExecutableFile(const std::string& path);
    void LoadBareFile(const std::string& path);
    // A bare payload when the file begins with the payload header, else an
    // executable carrying one; TNoPresentationError when it is neither.
    void LoadAnyFile(const std::string& path);
    // The same for a file's bytes; name is the file's name for the error.
    void LoadAnyBytes(std::vector<std::uint8_t> file, const std::string& name);
    void LoadExecutableBytes(std::span<const std::uint8_t> file);
    void LoadBareBytes(std::vector<std::uint8_t> payload);

    int PartCount() const { return int(FPartOffsets.size()); }
    int SlideCount() const { return PartCount() - 1; }

    // Decompresses part index (0 <= index < PartCount()) and builds its
    // records in stored order; unknown class ids are skipped. A new frame
    // each call, owned by the caller. Throws TDemoDataError for damaged data
    // (a record's own decoding errors included, with their text in Detail()).
    std::unique_ptr<TDemoFrame> LoadPart(int index) const { return LoadPart(index, nullptr); }
    // The same, also giving the stored header of each record in the frame
    // (parallel to the frame's items), for tools that show record sizes.
    std::unique_ptr<TDemoFrame> LoadPart(int index, std::vector<TRecordHeader>* headers) const;
    // The same reading, watched step by step (PartReader.h); the observer
    // may let it go on past records whose bodies cannot be decoded.
    std::unique_ptr<TDemoFrame> LoadPart(int index, TPartObserver& observer) const;
    // What inflating the part last loaded (or decompressed) cost, for tools
    // that bound their work over many parts.
    TInflateWork LastInflateWork() const { return m_inflated.Work(); }

    // The decompressed bytes of part index, terminator included, as LoadPart
    // reads them (for tools; bounded like LoadPart).
    std::vector<std::uint8_t> DecompressPart(int index) const;

    // True when bytes begin with "SLD2.0" and a 0 byte.
    static bool HasPayloadHeader(std::span<const std::uint8_t> bytes);
    // Where the file at path holds its presentation, from its first bytes,
    // its word at 252 and the bytes it points at. Throws TDemoDataError
    // "cannot read PATH: <the system's reason>" when it cannot be read.
    static TPayloadPlace LocatePayload(const std::string& path);
    static TPayloadPlace LocatePayload(std::span<const std::uint8_t> file);
    // True when the file's word at 252 names a payload (is not 0): a player
    // with a show stamped behind it. False for a file too short to have one.
    static bool HasPayloadWord(const std::string& path);

private:
    void takePayload(std::vector<std::uint8_t> payload, std::int64_t fileOffset);
    std::unique_ptr<TDemoFrame> loadPart(int index, std::vector<TRecordHeader>* headers,
                                         TPartObserver* observer) const;
    std::span<const std::uint8_t> inflate(int index, std::optional<TDemoDataError>* damage = nullptr) const;
    std::optional<TDemoDataError> m_lastError;
    // Scratch of LoadPart and DecompressPart: one payload is not read from
    // two threads at once.
    mutable TSharedInflateBuffer m_inflated;
};

} // namespace sld
