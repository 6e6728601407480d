/*
 * Builds a picture object from the bytes of one RTF picture, choosing the way by the kind the
 * specification names. PNG, JPEG and device-dependent bitmaps get only a check of their size at
 * first and share one class that keeps the bytes and decodes them at each draw. A packed DIB is
 * given a file header and handed to the bitmap picture, and metafiles go to their own maker. Data
 * that fails the checks yields nullptr, while a decoding failure at draw time throws from the draw
 * itself.
 */
#include "platform/rtf/RtfPicture.h"

#include "platform/io/ByteReader.h"
#include "platform/log/Log.h"
#include "platform/picture/BitmapPicture.h"
#include "platform/picture/DibFormat.h"
#include "platform/picture/DrawBudget.h"
#include "platform/picture/Graphic.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <functional>
#include <string>

namespace sld {
namespace {

// An image the toolkit decodes (PNG, JPEG) or one made from raw rows (a
// device-dependent bitmap), standing in as a picture object. Only its size
// is known until it is drawn; it is decoded for each draw, charged to the
// slide's budget first.
class ImageGraphic final : public TGraphic {
public:
    using Decoder = std::function<QImage(const QByteArray&)>;
    ImageGraphic(QSize size, QByteArray bytes, Decoder decode)
        : m_size(size), m_bytes(std::move(bytes)), m_decode(std::move(decode)) {}
    void LoadFromBytes(const QByteArray& bytes) override
    {
        QImageReader reader;
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        if (!reader.canRead() || !reader.size().isValid())
            throw PictureError("Cannot decode the picture");
        // The members change only after the header check has passed, so a throw above leaves the
        // old picture as it was.
        m_size = reader.size();
        m_bytes = bytes;
        // The old decoder may be bound to a format or to the layout of raw rows, which the new
        // bytes need not have; this one finds the format from the data.
        m_decode = [](const QByteArray& b) { return QImage::fromData(b); };
    }
    QByteArray SaveToBytes() const override { return m_bytes; }
    bool Empty() const override { return m_size.isEmpty(); }
    int Width() const override { return m_size.width(); }
    int Height() const override { return m_size.height(); }
    using TGraphic::StretchDraw;
    void StretchDraw(QPainter& painter, const QRect& dest, TDrawBudget& budget) const override
    {
        if (Empty() || dest.isEmpty())
            return;
        const std::uint64_t pixels = std::uint64_t(m_size.width()) * std::uint64_t(m_size.height());
        // Both charges come before the decoder runs, so an image over the budget costs no memory.
        // The decoded pixels take four bytes each, and the hold lasts until the method returns
        // because the image lives that long.
        budget.Decode(pixels);
        const TDrawBudget::THeld held = budget.Hold(pixels * 4);
        const QImage image = m_decode(m_bytes);
        if (image.isNull())
            throw PictureError("Cannot decode the picture");
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(dest, image);
        painter.restore();
    }

private:
    QSize m_size;
    QByteArray m_bytes;
    Decoder m_decode;
};

// A PNG or JPEG whose header the reader understands.
std::shared_ptr<const TGraphic> FromEncoded(const QByteArray& bytes, const char* format)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty() || size.width() > 16384 || size.height() > 16384)
        return nullptr;
    // The decoder outlives this call, so it carries its own copy of the format name instead of the
    // pointer.
    std::string name = format;
    return std::make_shared<ImageGraphic>(size, bytes, [name](const QByteArray& b) {
        return QImage::fromData(b, name.c_str());
    });
}

std::shared_ptr<const TGraphic> FromBmp(const QByteArray& bmp)
{
    auto picture = std::make_shared<TBitmapPicture>();
    picture->LoadFromBytes(bmp);
    return picture;
}

// A packed DIB (header, colour table, bits) as a BMP file: its file header
// says where the bits start, after the colour table as the DIB decoder
// reads it.
QByteArray BmpFileOfDib(const QByteArray& dib)
{
    const DibFormat format = ParseDibHeader(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(dib.constData()),
                                      static_cast<std::size_t>(dib.size())));
    if (format.tableEnd > std::uint64_t(dib.size()))
        throw PictureError("Invalid bitmap: colour table of a packed DIB cut short");
    // The file header is 14 bytes: two letters and three 32-bit numbers, the last being the offset
    // of the bits. With a colour table ending at byte 1064 of the DIB, the bits start at 14 + 1064
    // = 1078.
    std::string file = "BM";
    putU32(file, static_cast<std::uint32_t>(14 + dib.size()));
    putU32(file, 0);
    putU32(file, static_cast<std::uint32_t>(14 + format.tableEnd));
    return QByteArray(file.data(), static_cast<qsizetype>(file.size())) + dib;
}

// The row length of a device-dependent bitmap whose rows the data holds,
// or 0 when it cannot be one.
long long DdbStride(const RtfPictureSpec& s, const QByteArray& data)
{
    const int w = s.picw, h = s.pich;
    if (w <= 0 || h <= 0 || s.planes != 1 || w > 16384 || h > 16384)
        return 0;
    const int bpp = s.bitsPerPixel;
    if (bpp != 1 && bpp != 24 && bpp != 32)
        return 0;
    // Rows are padded to whole 16-bit words: 3 pixels of 24 bits are 72 bits, (72 + 15) / 16 = 5
    // words, so 10 bytes.
    const long long minStride = (static_cast<long long>(w) * bpp + 15) / 16 * 2;
    const long long stride = s.widthBytes > 0 ? s.widthBytes : minStride;
    // A stated row length may lack the padding but must hold the pixels, 9 bytes in that example.
    // ImageOfDdb relies on this check to stay inside the data, and the product is taken in 64 bits
    // because a long row times many rows can exceed an int.
    if (stride < (static_cast<long long>(w) * bpp + 7) / 8 || stride * h > data.size())
        return 0;
    return stride;
}

// A device-dependent bitmap: rows of raw bits, top row first.
QImage ImageOfDdb(const RtfPictureSpec& s, const QByteArray& data)
{
    const int w = s.picw, h = s.pich;
    const long long stride = DdbStride(s, data);
    if (stride == 0)
        return {};
    const int bpp = s.bitsPerPixel;
    QImage img(w, h, QImage::Format_RGB32);
    if (img.isNull())
        return {};
    const auto* bits = reinterpret_cast<const unsigned char*>(data.constData());
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = bits + stride * y;
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
            // The leftmost pixel is the highest bit: pixel 10 is bit 5 of byte 1. The deeper
            // formats store blue first, and the fourth byte of a 32-bit pixel is ignored.
            case 1: out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); break;
            case 24: out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
            case 32: out[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]); break;
            default: return {};
            }
        }
    }
    return img;
}

} // namespace

std::shared_ptr<const TGraphic> MakeRtfPicture(const RtfPictureSpec& spec, const QByteArray& data)
{
    if (data.isEmpty())
        return nullptr;
    try {
        switch (spec.kind) {
        case RtfPictureKind::Png: return FromEncoded(data, "PNG");
        case RtfPictureKind::Jpeg: return FromEncoded(data, "JPEG");
        // One decoder for every Windows bitmap: the bitmap picture's.
        case RtfPictureKind::Dib: return FromBmp(BmpFileOfDib(data));
        case RtfPictureKind::Ddb:
            if (DdbStride(spec, data) == 0)
                return nullptr;
            // The specification is captured by value because the rows are decoded at draw time,
            // when the caller's own is gone.
            return std::make_shared<ImageGraphic>(QSize(spec.picw, spec.pich), data,
                                                  [spec](const QByteArray& d) { return ImageOfDdb(spec, d); });
        case RtfPictureKind::Wmf:
        case RtfPictureKind::Emf:
            return MakeRtfMetafile(spec, data);
        case RtfPictureKind::None: return nullptr;
        }
    } catch (const ReadError& e) {
        qCDebug(lcSldplay) << "RTF picture left out:" << e.what();
    } catch (const PictureError& e) {
        qCDebug(lcSldplay) << "RTF picture left out:" << e.what();
    }
    return nullptr;
}

} // namespace sld
