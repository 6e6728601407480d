#pragma once
// The memory stream the record layer reads and writes: a growable byte array
// with a position. Reads behave as the old toolkit's streams did: at the end
// they return fewer bytes than asked, and the position may be moved past the
// end (a skipped part does that), after which reads return nothing.
// ReadBuffer is the strict read that raises when the bytes are not there.
//
// A stream may also read bytes it does not own (View): a record's body read
// in place from its inflated part, so big parts go from there to their
// destination without another copy. The viewed bytes must outlive the
// stream (or be kept alive by its owner); writing to a view, or asking for
// its bytes as a vector, first copies them into the stream's own buffer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace sld {

class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : m_data(std::move(bytes)) {}
    // Reads bytes in place, positioned at their start. owner, when given,
    // is what keeps them alive, for readers that want to hold on to them.
    static TMemoryStream View(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner = {});
    // What keeps the bytes ReadView returns alive beyond the stream: empty
    // unless the stream views bytes with an owner.
    const std::shared_ptr<const void>& Owner() const { return m_owner; }

    std::size_t Size() const { return contents().size(); }
    std::size_t Position() const { return m_pos; }
    // Any position is allowed, the end and beyond included.
    void Seek(std::size_t pos) { m_pos = pos; }
    void Skip(std::size_t n) { m_pos += n; }
    bool AtEnd() const { return m_pos >= Size(); }

    // Copies up to n bytes to dst; returns how many were there.
    std::size_t Read(void* dst, std::size_t n);
    // Copies exactly n bytes or raises sld::ReadError ("Stream read error").
    void ReadBuffer(void* dst, std::size_t n);
    // The next n bytes, without copying; raises like ReadBuffer.
    std::span<const std::uint8_t> ReadView(std::size_t n);

    // Writes at the position, growing the stream as needed.
    void Write(const void* src, std::size_t n);
    void WriteU8(std::uint8_t v) { Write(&v, 1); }
    void WriteU16(std::uint16_t v);
    void WriteU32(std::uint32_t v);
    void WriteZeros(std::size_t n);

    // Empties the stream and rewinds it, keeping its capacity for reuse.
    void Clear();

    const std::vector<std::uint8_t>& Bytes() const;
    std::vector<std::uint8_t>& Data();
    std::vector<std::uint8_t> TakeBytes();

private:
    std::span<const std::uint8_t> contents() const
    {
        return m_viewing ? m_view : std::span<const std::uint8_t>(m_data);
    }
    // A view becomes a stream that owns a copy of its bytes.
    void own() const;

    mutable std::vector<std::uint8_t> m_data;
    mutable std::span<const std::uint8_t> m_view;
    mutable std::shared_ptr<const void> m_owner;
    mutable bool m_viewing = false;
    std::size_t m_pos = 0;
};

} // namespace sld
