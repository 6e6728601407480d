/*
 * Decodes little-endian integers and byte ranges from a span, moving m_pos only after the bounds
 * check has passed, so a read that throws leaves the position unchanged. Signed reads reinterpret
 * the unsigned ones. A nested reader from sub() gets its own base, which keeps error offsets
 * relative to the outer data.
 */
#include "platform/io/ByteReader.h"

namespace sld {

ReadError::ReadError(const std::string& what, std::size_t offset)
    : std::runtime_error(what + " at offset " + std::to_string(offset)), m_offset(offset)
{
}

void ByteReader::fail(const std::string& what) const
{
    throw ReadError(what, fileOffset());
}

void ByteReader::require(std::size_t n, const char* what) const
{
    // Compared with what remains, not as m_pos + n, which could wrap for a huge n; remaining()
    // cannot underflow while m_pos stays within the size.
    if (n > remaining())
        fail(std::string(what) + ": needs " + std::to_string(n) + " bytes, " +
             std::to_string(remaining()) + " left");
}

void ByteReader::seek(std::size_t pos, const char* what)
{
    // The end itself is allowed: with 10 bytes, position 10 leaves nothing remaining.
    if (pos > m_data.size())
        fail(std::string(what) + ": position " + std::to_string(pos) + " beyond " +
             std::to_string(m_data.size()) + " bytes");
    m_pos = pos;
}

void ByteReader::skip(std::size_t n, const char* what)
{
    require(n, what);
    m_pos += n;
}

std::uint8_t ByteReader::u8(const char* what)
{
    require(1, what);
    return m_data[m_pos++];
}

std::uint16_t ByteReader::u16(const char* what)
{
    require(2, what);
    const std::uint16_t v = std::uint16_t(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

std::int16_t ByteReader::i16(const char* what)
{
    return static_cast<std::int16_t>(u16(what));
}

std::uint32_t ByteReader::u32(const char* what)
{
    require(4, what);
    std::uint32_t v = 0;
    // From the last byte down, so bytes 78 56 34 12 give 0x12345678.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | m_data[m_pos + std::size_t(i)];
    m_pos += 4;
    return v;
}

std::int32_t ByteReader::i32(const char* what)
{
    return static_cast<std::int32_t>(u32(what));
}

std::uint64_t ByteReader::u64(const char* what)
{
    require(8, what);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | m_data[m_pos + std::size_t(i)];
    m_pos += 8;
    return v;
}

std::span<const std::uint8_t> ByteReader::take(std::size_t n, const char* what)
{
    require(n, what);
    auto s = m_data.subspan(m_pos, n);
    m_pos += n;
    return s;
}

ByteReader ByteReader::sub(std::size_t n, const char* what)
{
    // Taken before take() moves the position, or the base would be the block's end.
    const std::size_t start = fileOffset();
    return ByteReader(take(n, what), start);
}

void putU16(std::string& out, std::uint16_t v)
{
    // Low byte first, as u16() expects: 0x1234 becomes 34 12.
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void putU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

} // namespace sld
