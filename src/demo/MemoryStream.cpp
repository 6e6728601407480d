#include "demo/MemoryStream.h"

#include "platform/io/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace sld {

std::size_t TMemoryStream::Read(void* dst, std::size_t n)
{
    if (m_pos >= m_data.size() || n == 0)
        return 0;
    const std::size_t k = std::min(n, m_data.size() - m_pos);
    ByteReader reader(m_data);
    reader.seek(m_pos);
    const auto bytes = reader.take(k);
    std::memcpy(dst, bytes.data(), k);
    m_pos += k;
    return k;
}

std::span<const std::uint8_t> TMemoryStream::ReadView(std::size_t n)
{
    if (m_pos > m_data.size() || n > m_data.size() - m_pos)
        throw ReadError("Stream read error", m_pos);
    ByteReader reader(m_data);
    reader.seek(m_pos);
    const auto bytes = reader.take(n);
    m_pos += n;
    return bytes;
}

void TMemoryStream::ReadBuffer(void* dst, std::size_t n)
{
    const auto bytes = ReadView(n);
    if (n)
        std::memcpy(dst, bytes.data(), n);
}

void TMemoryStream::Write(const void* src, std::size_t n)
{
    if (n == 0)
        return;
    if (m_pos + n > m_data.size())
        m_data.resize(m_pos + n);
    std::memcpy(m_data.data() + m_pos, src, n);
    m_pos += n;
}

void TMemoryStream::WriteU16(std::uint16_t v)
{
    const std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
    Write(b, 2);
}

void TMemoryStream::WriteU32(std::uint32_t v)
{
    const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                               std::uint8_t(v >> 24)};
    Write(b, 4);
}

void TMemoryStream::Clear()
{
    m_data.clear();
    m_pos = 0;
}

std::vector<std::uint8_t> TMemoryStream::TakeBytes()
{
    std::vector<std::uint8_t> out = std::move(m_data);
    m_data.clear();
    m_pos = 0;
    return out;
}

} // namespace sld
