/*
 * Serves reads from either a borrowed span or the stream's own vector, and turns the first into
 * the second before bytes are written or the vector is handed out. Reads and writes share one
 * position, which that switch leaves alone. Read copies what is there, while ReadBuffer goes
 * through ReadView, which throws before the position moves.
 */
#include "demo/MemoryStream.h"

#include "platform/io/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace sld {

TMemoryStream TMemoryStream::View(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner)
{
    TMemoryStream s;
    s.m_view = bytes;
    s.m_owner = std::move(owner);
    s.m_viewing = true;
    return s;
}

void TMemoryStream::own() const
{
    if (!m_viewing)
        return;
    // The copy comes before the owner is dropped, since dropping it may free the viewed bytes.
    m_data.assign(m_view.begin(), m_view.end());
    m_view = {};
    m_owner.reset();
    m_viewing = false;
}

const std::vector<std::uint8_t>& TMemoryStream::Bytes() const
{
    own();
    return m_data;
}

std::vector<std::uint8_t>& TMemoryStream::Data()
{
    own();
    return m_data;
}

std::size_t TMemoryStream::Read(void* dst, std::size_t n)
{
    const auto bytes = contents();
    if (m_pos >= bytes.size() || n == 0)
        return 0;
    const std::size_t k = std::min(n, bytes.size() - m_pos);
    ByteReader reader(bytes);
    reader.seek(m_pos);
    const auto part = reader.take(k);
    std::memcpy(dst, part.data(), k);
    m_pos += k;
    return k;
}

std::span<const std::uint8_t> TMemoryStream::ReadView(std::size_t n)
{
    const auto bytes = contents();
    // With 10 bytes and position 8, n = 3 fails as 3 > 2; testing m_pos + n instead could wrap for
    // a huge n.
    if (m_pos > bytes.size() || n > bytes.size() - m_pos)
        throw ReadError("Stream read error", m_pos);
    ByteReader reader(bytes);
    reader.seek(m_pos);
    const auto view = reader.take(n);
    m_pos += n;
    return view;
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
    own();
    // The resize also zeroes the gap when the position lies past the end.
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

void TMemoryStream::WriteZeros(std::size_t n)
{
    if (n == 0)
        return;
    own();
    if (m_pos + n > m_data.size())
        m_data.resize(m_pos + n);
    // Needed for bytes that were already there; the resize zeroes just the new ones.
    std::fill_n(m_data.begin() + std::ptrdiff_t(m_pos), n, std::uint8_t(0));
    m_pos += n;
}

void TMemoryStream::Clear()
{
    m_view = {};
    m_owner.reset();
    m_viewing = false;
    m_data.clear();
    m_pos = 0;
}

std::vector<std::uint8_t> TMemoryStream::TakeBytes()
{
    own();
    std::vector<std::uint8_t> out = std::move(m_data);
    // A moved-from vector's contents are unspecified, so it is emptied explicitly.
    m_data.clear();
    m_pos = 0;
    return out;
}

} // namespace sld
