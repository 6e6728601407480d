#include "platform/metafile/MetafilePicture.h"

#include "platform/io/ByteReader.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/metafile/MetafileHeader.h"
#include "platform/metafile/WmfPlayer.h"

#include <cstdint>
#include <span>

namespace sld {

namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& a)
{
    return {reinterpret_cast<const std::uint8_t*>(a.constData()), std::size_t(a.size())};
}

} // namespace

void TMetafilePicture::LoadFromBytes(const QByteArray& bytes)
{
    const auto data = Bytes(bytes);
    QSize size;
    bool emf = false;
    if (data.size() >= 4 && ByteReader(data).u32("placeable key") == kPlaceableKey) {
        size = NaturalSize(ReadPlaceableWmfHeader(data));
    } else {
        size = NaturalSize(ReadEmfHeader(data));
        emf = true;
    }
    // Only a picture that was read completely replaces the current one.
    m_bytes = bytes;
    m_size = size;
    m_emf = emf;
    TakeNewSerial();
}

void TMetafilePicture::StretchDraw(QPainter& painter, const QRect& dest, TDrawBudget& budget) const
{
    if (m_bytes.isEmpty() || dest.isEmpty())
        return;
    const auto data = Bytes(m_bytes);
    // The headers were read when the picture was loaded; reading them again
    // is cheap and keeps the object no more than its bytes.
    if (m_emf)
        PlayEmf(painter, QRectF(dest), data, ReadEmfHeader(data), budget);
    else
        PlayWmf(painter, QRectF(dest), data, ReadPlaceableWmfHeader(data), budget);
}

} // namespace sld
