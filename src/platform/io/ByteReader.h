#pragma once
// The one bounds-checked reader for binary input. Every read checks what
// remains and throws ReadError, naming the offset and what was being read,
// before it touches a byte; sizes taken from a file are checked with
// require() or take() before anything is sized from them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace sld {

class ReadError : public std::runtime_error {
public:
    ReadError(const std::string& what, std::size_t offset);
    std::size_t offset() const { return m_offset; }

private:
    std::size_t m_offset;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data, std::size_t base = 0)
        : m_data(data), m_base(base) {}

    std::size_t size() const { return m_data.size(); }
    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    // Offset of the current position in the outer file, for messages.
    std::size_t fileOffset() const { return m_base + m_pos; }

    void seek(std::size_t pos, const char* what = "seek");
    void skip(std::size_t n, const char* what = "skip");
    // Throws unless n more bytes are there.
    void require(std::size_t n, const char* what) const;

    std::uint8_t u8(const char* what = "byte");
    std::uint16_t u16(const char* what = "16-bit value");
    std::int16_t i16(const char* what = "16-bit value");
    std::uint32_t u32(const char* what = "32-bit value");
    std::int32_t i32(const char* what = "32-bit value");
    std::uint64_t u64(const char* what = "64-bit value");
    // A view of the next n bytes; the reader moves past them.
    std::span<const std::uint8_t> take(std::size_t n, const char* what = "bytes");
    // A reader over the next n bytes (offsets in messages stay file offsets).
    ByteReader sub(std::size_t n, const char* what = "block");

    [[noreturn]] void fail(const std::string& what) const;

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_base;
    std::size_t m_pos = 0;
};

// Little-endian helpers for code that writes.
void putU16(std::string& out, std::uint16_t v);
void putU32(std::string& out, std::uint32_t v);

} // namespace sld
