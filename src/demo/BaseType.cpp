/*
 * Moves records between a stream and memory, in two forms. The simple form copies the whole record
 * into FData, rebuilding the six header bytes that the caller has already read. The extended form
 * walks the body part by part, offers each part to the virtual read functions, and gathers the raw
 * bytes of those answered prKeep in FKeptParts. Saving writes the class's own parts first and the
 * kept ones behind them, so a kept part may change its place but not its content. Loading ends
 * with AfterLoad and saving starts with BeforeSave.
 */
#include "demo/BaseType.h"

#include "platform/io/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace sld {

namespace {

std::uint8_t readU8(TMemoryStream& s)
{
    std::uint8_t b = 0;
    s.Read(&b, 1);
    return b;
}

// Short reads leave the missing bytes 0, as the old streams did.
std::uint16_t readU16(TMemoryStream& s)
{
    std::uint8_t b[2] = {0, 0};
    s.Read(b, 2);
    return std::uint16_t(b[0] | (b[1] << 8));
}

// What a read function's answer asks of the part's data, the length bytes
// at the stream's position: true when the raw part is to be kept.
bool keepsPart(TPartResult result, TMemoryStream& stream, std::uint32_t length, const char* function)
{
    // Keeping reads nothing here, so the caller must copy the data next. After prHandled the
    // stream has to stand just behind the data, or the next kind byte is taken from the wrong
    // place.
    switch (result) {
    case prKeep:
        return true;
    case prHandled:
        return false;
    case prSkip:
        stream.Skip(length);
        return false;
    default:
        throw ERecordError(std::string("Błędny rezultat funkcji ") + function);
    }
}

// A part's kind and length field, refused when the field cannot hold the
// size; the data follows.
void writePartHead(TMemoryStream& stream, std::uint8_t kind, std::size_t size, bool big)
{
    // Checked before the kind byte goes out, so a refused part leaves the stream as it was. A
    // known part of 65535 bytes passes, one of 65536 throws.
    if (size > (big ? MaxBigPartSize : MaxKnownPartSize))
        throw ERecordError(std::string(big ? "Big" : "Known") + " part too long: " +
                           std::to_string(size) + " bytes");
    stream.WriteU8(kind);
    if (big)
        stream.WriteU32(std::uint32_t(size));
    else
        stream.WriteU16(std::uint16_t(size));
}

} // namespace

std::uint16_t TSimpleRecord::GetClassId() const
{
    // Without a loaded or built header the answer is 0, the id that ends a part.
    if (FData.size() < 2)
        return 0;
    return std::uint16_t(FData[0] | (FData[1] << 8));
}

void TSimpleRecord::LoadFromStream(TMemoryStream& stream, const TRecordHeader& header)
{
    // A negative size counts as 0. A size of 10 gives a body of 4 bytes, and anything up to 6
    // gives none.
    const std::size_t size = header.Size > 0 ? std::size_t(header.Size) : 0;
    // The body is whatever the stream holds of it; the header's size is
    // trusted only as far as the bytes are there.
    const std::size_t body = size > RecordHeaderSize ? size - RecordHeaderSize : 0;
    // The comparison comes first because the subtraction is unsigned and would wrap for a position
    // beyond the end.
    const std::size_t available = stream.Position() < stream.Size() ? stream.Size() - stream.Position() : 0;
    if (body > available)
        throw ReadError("Stream read error", stream.Position());
    // Allocated after the check against the stream, so a huge declared size costs no memory.
    // MinRecordSize must be at least 6, as the header bytes below are stored in every case; a
    // larger minimum pads a short record with zeros.
    FData.assign(std::max(size, MinRecordSize()), 0);
    FData[0] = std::uint8_t(header.ClassId);
    FData[1] = std::uint8_t(header.ClassId >> 8);
    for (int i = 0; i < 4; ++i)
        FData[2 + i] = std::uint8_t(std::uint32_t(header.Size) >> (8 * i));
    stream.ReadBuffer(FData.data() + RecordHeaderSize, body);
    AfterLoad();
}

void TSimpleRecord::SaveToStream(TMemoryStream& stream)
{
    BeforeSave();
    stream.Write(FData.data(), FData.size());
}

void TExtendedRecord::keepBytes(const void* bytes, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    FKeptParts.insert(FKeptParts.end(), p, p + n);
}

void TExtendedRecord::keepPart(TMemoryStream& stream, std::span<const std::uint8_t> head, std::uint32_t length)
{
    // With length 100 and 30 bytes left, 30 are stored and FKeptZeros becomes 70. A part that is
    // complete sets it back to 0.
    const std::size_t left = stream.Position() < stream.Size() ? stream.Size() - stream.Position() : 0;
    const std::size_t there = std::min<std::size_t>(length, left);
    const auto data = stream.ReadView(there);
    FKeptParts.reserve(FKeptParts.size() + head.size() + there);
    keepBytes(head.data(), head.size());
    keepBytes(data.data(), data.size());
    // Data cut short leaves the stream at its end, which ends the body: the
    // zeros in place of the missing bytes belong to the last part kept.
    FKeptZeros = length - there;
}

void TExtendedRecord::LoadFromStream(TMemoryStream& stream, const TRecordHeader& header)
{
    FClassId = header.ClassId;
    for (;;) {
        // Remembered so that the error below can point at the kind byte rather than behind the
        // length.
        const std::size_t partStart = stream.Position();
        if (stream.AtEnd())
            break;
        const std::uint8_t kind = readU8(stream);
        if (kind == EndMarker)
            break;
        // The whole length of a known or string part, but just the low half of a big part's. Low
        // half 2 and high half 1 make 65538.
        std::uint32_t length = readU16(stream);
        if (IsBigPartKind(kind)) {
            length += 65536u * readU16(stream);
            if (length > MaxBigPartSize)
                throw ReadError("Stream read error: big part length out of range", partStart);
            TPartHeader ph{kind, length};
            // The kept head is built from the local length, so a change ReadBigPart makes to ph
            // does not reach it.
            if (keepsPart(ReadBigPart(stream, ph), stream, length, "ReadBigPart")) {
                const std::uint8_t head[5] = {kind, std::uint8_t(length), std::uint8_t(length >> 8),
                                              std::uint8_t(length >> 16), std::uint8_t(length >> 24)};
                keepPart(stream, head, length);
            }
        } else if (kind == StringPartKind) {
            const std::uint16_t tag = readU16(stream);
            // The length includes the two tag bytes: 8 means three units, and 0 or 1 means an
            // empty text.
            const std::size_t units = length >= 2 ? (length - 2) / 2 : 0;
            std::vector<std::uint8_t> raw(units * 2, 0);  // at most 65532 bytes
            // Missing bytes stay 0, so a text cut short keeps its declared number of units.
            stream.Read(raw.data(), raw.size());
            std::u16string text(units, u'\0');
            for (std::size_t i = 0; i < units; ++i)
                text[i] = char16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
            // The data has already been read, so keepsPart is not used: its prSkip would step over
            // bytes of the following part.
            if (ReadStringPart(tag, text) == prKeep) {
                // Exactly the bytes read; for L < 2 that is five bytes, the
                // tag included, where the stored L has no room for it.
                const std::uint8_t head[5] = {kind, std::uint8_t(length), std::uint8_t(length >> 8),
                                              std::uint8_t(tag), std::uint8_t(tag >> 8)};
                keepBytes(head, 5);
                keepBytes(raw.data(), raw.size());
            }
        } else {
            const TPartHeader ph{kind, length};
            // When ReadPart returns true, ReadKnownPart is not asked, and the data must already be
            // consumed.
            if (!ReadPart(stream, ph) &&
                keepsPart(ReadKnownPart(stream, ph), stream, length, "ReadKnownPart")) {
                const std::uint8_t head[3] = {kind, std::uint8_t(length), std::uint8_t(length >> 8)};
                keepPart(stream, head, length);
            }
        }
        if (stream.Position() >= stream.Size())
            break;
    }
    AfterLoad();
}

void TExtendedRecord::SaveToStream(TMemoryStream& stream)
{
    BeforeSave();
    // The size field stands ahead of the body, so the parts are collected here until their total
    // is known. A body of 20 bytes without kept zeros gives 20 + 6 + 1 = 27.
    TMemoryStream body;
    WriteExtraParts(body);
    WriteParts(body);
    body.Write(FKeptParts.data(), FKeptParts.size());
    // Refused before anything is written, zeros included.
    const std::size_t size = body.Size() + FKeptZeros + RecordHeaderSize + 1;
    if (size > MaxBigPartSize)
        throw ERecordError("Record too large: " + std::to_string(size) + " bytes");
    stream.WriteU16(FClassId);
    stream.WriteU32(std::uint32_t(size));
    stream.Write(body.Bytes().data(), body.Size());
    stream.WriteZeros(FKeptZeros);
    stream.WriteU8(EndMarker);
}

std::vector<std::uint8_t> TExtendedRecord::SaveToBytes()
{
    TMemoryStream out;
    SaveToStream(out);
    return out.TakeBytes();
}

bool TExtendedRecord::ReadPart(TMemoryStream&, const TPartHeader&)
{
    return false;
}

TPartResult TExtendedRecord::ReadBigPart(TMemoryStream&, TPartHeader&)
{
    // Unless a class overrides this, its big parts survive loading and saving unchanged.
    return prKeep;
}

TPartResult TExtendedRecord::ReadStringPart(std::uint16_t, const std::u16string&)
{
    return prKeep;
}

void TExtendedRecord::WriteExtraParts(TMemoryStream&) {}

void TExtendedRecord::ReadFixedWords(TMemoryStream& stream, std::span<std::uint32_t> words,
                                     std::size_t partLength)
{
    std::size_t left = partLength;
    for (std::uint32_t& word : words) {
        // Starting from the word's present bytes is what lets a short part change the leading ones
        // alone. With two words and a part length of 6, the first word is replaced and the second
        // gets new low two bytes.
        std::uint8_t b[4] = {std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16),
                             std::uint8_t(word >> 24)};
        const std::size_t n = std::min<std::size_t>(left, 4);
        stream.Read(b, n);
        left -= n;
        word = ByteReader(b).u32();
    }
    stream.Skip(left);
}

void TExtendedRecord::WriteKnownWords(TMemoryStream& stream, std::uint8_t kind,
                                      std::span<const std::uint32_t> words)
{
    // The 16-bit length leaves room for 16383 words.
    writePartHead(stream, kind, 4 * words.size(), false);
    for (const std::uint32_t word : words)
        stream.WriteU32(word);
}

void TExtendedRecord::WriteBigPart(TMemoryStream& stream, std::uint8_t kind, const void* buffer,
                                   std::size_t size)
{
    writePartHead(stream, kind, size, true);
    stream.Write(buffer, size);
}

void TExtendedRecord::WriteStringPart(TMemoryStream& stream, std::uint16_t tag, std::u16string_view text)
{
    // At the limit the length is 2 * 32766 + 2 = 65534; one unit more would give 65536, which
    // wraps to 0 in the 16-bit field.
    if (text.size() > MaxStringUnits)
        throw ERecordError("Text too long for a string part: " + std::to_string(text.size()) +
                           " code units");
    stream.WriteU8(StringPartKind);
    stream.WriteU16(std::uint16_t(2 * text.size() + 2));
    stream.WriteU16(tag);
    for (char16_t u : text)
        stream.WriteU16(u);
}

} // namespace sld
