#pragma once
// The record classes every item derives from, and the tagged-part body they
// read and write. A body is a sequence of self-describing parts closed by a
// 0 byte:
//   kind 1..159, 190..254  known part:  u16 length, data
//   kind 160..189          big part:    u32 length (never above 2^31 - 1), data
//   kind 255               string part: u16 length L, u16 tag, (L - 2) / 2 UTF-16LE units
// Each class answers every part it meets (take it, skip it, or keep its raw
// bytes to write back), so readers and writers of different versions get on.

#include "demo/MemoryStream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sld {

// The 6-byte header ahead of every record.
struct TRecordHeader {
    std::uint16_t ClassId = 0;
    std::int32_t Size = 0;  // header, body and end marker, in bytes
};
constexpr std::size_t RecordHeaderSize = 6;

// The header of a known part (kind, 16-bit length) or of a big part (kind,
// 32-bit length) as the read operations receive it.
struct TPartHeader {
    std::uint8_t Kind = 0;
    std::uint32_t Length = 0;
};

enum TPartResult : int {
    prKeep = 0,     // not taken, nothing read: the raw part goes to FKeptParts
    prHandled = 1,  // taken: exactly the part's data has been read
    prSkip = 2,     // not taken, nothing read: stepped over and forgotten
};

constexpr std::uint8_t EndMarker = 0;
constexpr std::uint8_t StringPartKind = 255;
inline bool IsBigPartKind(std::uint8_t kind) { return kind >= 160 && kind <= 189; }

// Limits of the length fields.
constexpr std::size_t MaxStringUnits = 32766;
constexpr std::size_t MaxKnownPartSize = 65535;
constexpr std::size_t MaxBigPartSize = 0x7FFFFFFF;

// The record reader's own errors ("Błędny rezultat funkcji ...") and the
// writer's refusals of values its length fields cannot hold.
class ERecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TBaseObject {
public:
    virtual ~TBaseObject() = default;
    // Sets the defaults of a new record; first step of every reading.
    virtual void Init() {}
};

// A record kept byte for byte, header included, without reading its body.
class TSimpleRecord : public TBaseObject {
public:
    std::vector<std::uint8_t> FData;

    virtual void AfterLoad() {}
    virtual void BeforeSave() {}
    virtual std::uint16_t GetClassId() const;
    virtual std::size_t MinRecordSize() const { return RecordHeaderSize; }
    // The reading constructor's work, after Init: the stream is at the
    // first byte of the body, the header has been read by the caller.
    virtual void LoadFromStream(TMemoryStream& stream, const TRecordHeader& header);
    // Writes the whole record: header, body, end marker.
    virtual void SaveToStream(TMemoryStream& stream);

    // The reading constructor: a new T with its defaults, then read.
    // An exception while reading destroys the half-built object.
    template <class T>
    static std::unique_ptr<T> CreateFromStream(TMemoryStream& stream, const TRecordHeader& header)
    {
        auto record = std::make_unique<T>();
        record->Init();
        record->LoadFromStream(stream, header);
        return record;
    }
};

// A record whose body is a sequence of tagged parts; base of every item.
class TExtendedRecord : public TSimpleRecord {
public:
    // Raw parts read but not taken, in the order met; written back behind
    // the class's own parts.
    std::vector<std::uint8_t> FKeptParts;
    // Zero bytes that stand behind FKeptParts: the data of the last kept
    // part that the end of the record cut off. They are counted, not
    // stored, so a record of a few bytes declaring a big part costs no
    // memory for it; saving the record writes them.
    std::size_t FKeptZeros = 0;
    std::uint16_t FClassId = 0;

    std::uint16_t GetClassId() const override { return FClassId; }
    // The kept parts' length as written back, the zeros included.
    std::size_t KeptSize() const { return FKeptParts.size() + FKeptZeros; }
    // Reads parts up to the end marker or the end of the stream; the
    // header's size is not used.
    void LoadFromStream(TMemoryStream& stream, const TRecordHeader& header) override;
    void SaveToStream(TMemoryStream& stream) override;

    // The whole record as SaveToStream writes it.
    std::vector<std::uint8_t> SaveToBytes();

protected:
    // Sees every known part first; true means it has read the data itself.
    virtual bool ReadPart(TMemoryStream& stream, const TPartHeader& header);
    virtual TPartResult ReadKnownPart(TMemoryStream& stream, TPartHeader header) = 0;
    virtual TPartResult ReadBigPart(TMemoryStream& stream, TPartHeader& header);
    // Only prKeep has an effect: the part goes to FKeptParts.
    virtual TPartResult ReadStringPart(std::uint16_t tag, const std::u16string& text);
    virtual void WriteExtraParts(TMemoryStream& stream);
    virtual void WriteParts(TMemoryStream& stream) = 0;

    // Reads a known part's data into fields of 32-bit little-endian words,
    // as stored one after the other: a longer part has its surplus skipped,
    // a shorter one fills only the leading bytes and leaves the rest as
    // they are.
    static void ReadFixedWords(TMemoryStream& stream, std::span<std::uint32_t> words,
                               std::size_t partLength);
    // Throw ERecordError when the length field cannot hold the size.
    static void WriteKnownWords(TMemoryStream& stream, std::uint8_t kind,
                                std::span<const std::uint32_t> words);
    static void WriteBigPart(TMemoryStream& stream, std::uint8_t kind, const void* buffer,
                             std::size_t size);
    static void WriteStringPart(TMemoryStream& stream, std::uint16_t tag, std::u16string_view text);

private:
    void keepBytes(const void* bytes, std::size_t n);
    // Keeps a part the class did not take: its header, then as many of its
    // length data bytes as the record holds.
    void keepPart(TMemoryStream& stream, std::span<const std::uint8_t> head, std::uint32_t length);
};

} // namespace sld
