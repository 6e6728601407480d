/*
 * Checks and measures metafile bytes on load, then replays them from those same bytes at each
 * draw. LoadFromBytes settles the format and the size; Play relies on that choice to pick the
 * player and read the matching header again. StretchDraw draws through Play and logs what the
 * result reports, until m_traced says a problem has been logged. Loading new bytes clears that
 * flag.
 */
#include "platform/metafile/MetafilePicture.h"

#include "platform/io/ByteReader.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/metafile/MetafileHeader.h"
#include "platform/metafile/MetafileLog.h"
#include "platform/metafile/PlaceableWmf.h"
#include "platform/metafile/WmfPlayer.h"

#include <cstdint>
#include <span>

namespace sld {

namespace {

// The span borrows the array's memory, so the array must outlive it unchanged.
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
    // Input under four bytes cannot hold the key; it fails IsBareWmf's 18-byte test too and ends
    // up at ReadEmfHeader.
    if (data.size() >= 4 && ByteReader(data).u32("placeable key") == kPlaceableKey) {
        size = NaturalSize(ReadPlaceableWmfHeader(data));
    } else if (IsBareWmf(data)) {
        throw PictureError("Invalid metafile: a Windows metafile without its placeable header, "
                           "so without a size (sldtool pack gives it one)");
    } else {
        size = NaturalSize(ReadEmfHeader(data));
        emf = true;
    }
    // Only a picture that was read completely replaces the current one.
    m_bytes = bytes;
    m_size = size;
    m_emf = emf;
    m_traced = false;
    TakeNewSerial();
}

void TMetafilePicture::StretchDraw(QPainter& painter, const QRect& dest, TDrawBudget& budget) const
{
    // A TBudgetError from the WMF player passes through here before anything is logged, so
    // m_traced keeps its value.
    const PlayResult result = Play(painter, dest, budget);
    if (m_traced)
        return;
    // The picture is drawn again at every repaint; what went wrong is
    // traced the first time only.
    const char* kind = m_emf ? "EMF" : "WMF";
    if (result.emfPlusOnly) {
        qCWarning(lcMetafile, "%s of %lld bytes holds only EMF+ records, which are not played: nothing is drawn",
                  kind, qlonglong(m_bytes.size()));
        m_traced = true;
    }
    for (const PlayProblem& p : result.skipped) {
        qCWarning(lcMetafile, "%s: malformed %s; passed over", kind, DescribePlayProblem(p).c_str());
        m_traced = true;
    }
    // The list stops at 16 entries while the count goes on: 20 malformed records give 16 lines,
    // then "4 more".
    if (result.skippedCount > result.skipped.size())
        qCWarning(lcMetafile, "%s: %zu more malformed records passed over", kind,
                  result.skippedCount - result.skipped.size());
    if (result.stopped) {
        qCWarning(lcMetafile, "%s: playback ends at %s", kind, DescribePlayProblem(result.stop).c_str());
        m_traced = true;
    }
}

PlayResult TMetafilePicture::Play(QPainter& painter, const QRect& dest) const
{
    TDrawBudget budget;
    return Play(painter, dest, budget);
}

PlayResult TMetafilePicture::Play(QPainter& painter, const QRect& dest, TDrawBudget& budget) const
{
    // No bytes or an empty target gives a default result: zero records, and complete stays false
    // though nothing failed.
    if (m_bytes.isEmpty() || dest.isEmpty())
        return {};
    const auto data = Bytes(m_bytes);
    // The headers were read when the picture was loaded; reading them again
    // is cheap and keeps the object no more than its bytes.
    if (m_emf)
        return PlayEmf(painter, QRectF(dest), data, ReadEmfHeader(data), budget);
    // Loading refuses a WMF without its placeable header, so that header can be read here.
    return PlayWmf(painter, QRectF(dest), data, ReadPlaceableWmfHeader(data), budget);
}

} // namespace sld
