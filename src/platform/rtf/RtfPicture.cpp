#include "platform/rtf/RtfPicture.h"

#include "platform/io/ByteReader.h"
#include "platform/log/Log.h"
#include "platform/picture/BitmapPicture.h"
#include "platform/picture/DibFormat.h"
#include "platform/picture/Graphic.h"

#include <QImage>
#include <QPainter>

#include <string>

namespace sld {
namespace {

// A decoded image standing in as a picture object.
class ImageGraphic final : public TGraphic {
public:
    ImageGraphic(QImage image, QByteArray bytes) : m_image(std::move(image)), m_bytes(std::move(bytes)) {}
    void LoadFromBytes(const QByteArray& bytes) override
    {
        QImage img;
        if (!img.loadFromData(bytes))
            throw PictureError("Cannot decode the picture");
        m_image = img;
        m_bytes = bytes;
    }
    QByteArray SaveToBytes() const override { return m_bytes; }
    bool Empty() const override { return m_image.isNull(); }
    int Width() const override { return m_image.width(); }
    int Height() const override { return m_image.height(); }
    void StretchDraw(QPainter& painter, const QRect& dest) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(dest, m_image);
        painter.restore();
    }

private:
    QImage m_image;
    QByteArray m_bytes;
};

std::shared_ptr<const TGraphic> FromImage(QImage image, const QByteArray& bytes)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return nullptr;
    return std::make_shared<ImageGraphic>(std::move(image), bytes);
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
    std::string file = "BM";
    putU32(file, static_cast<std::uint32_t>(14 + dib.size()));
    putU32(file, 0);
    putU32(file, static_cast<std::uint32_t>(14 + format.tableEnd));
    return QByteArray(file.data(), static_cast<qsizetype>(file.size())) + dib;
}

// A bitmap picture: decoded and drawn as bitmaps are.
std::shared_ptr<const TGraphic> FromBmp(const QByteArray& bmp)
{
    auto picture = std::make_shared<TBitmapPicture>();
    picture->LoadFromBytes(bmp);
    return picture;
}

// A device-dependent bitmap: rows of raw bits, top row first.
QImage ImageOfDdb(const RtfPictureSpec& s, const QByteArray& data)
{
    const int w = s.picw, h = s.pich;
    if (w <= 0 || h <= 0 || s.planes != 1 || w > 16384 || h > 16384)
        return {};
    const int bpp = s.bitsPerPixel;
    const long long minStride = (static_cast<long long>(w) * bpp + 15) / 16 * 2;
    const long long stride = s.widthBytes > 0 ? s.widthBytes : minStride;
    if (stride < (static_cast<long long>(w) * bpp + 7) / 8 || stride * h > data.size())
        return {};
    QImage img(w, h, QImage::Format_RGB32);
    const auto* bits = reinterpret_cast<const unsigned char*>(data.constData());
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = bits + stride * y;
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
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
        case RtfPictureKind::Png: return FromImage(QImage::fromData(data, "PNG"), data);
        case RtfPictureKind::Jpeg: return FromImage(QImage::fromData(data, "JPEG"), data);
        // One decoder for every Windows bitmap: the bitmap picture's.
        case RtfPictureKind::Dib: return FromBmp(BmpFileOfDib(data));
        case RtfPictureKind::Ddb: return FromImage(ImageOfDdb(spec, data), data);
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
