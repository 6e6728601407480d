#include "platform/picture/BitmapPicture.h"

#include "platform/io/ByteReader.h"
#include "platform/picture/BmpDecode.h"
#include "platform/picture/PictureRows.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <string>

namespace sld {

namespace {

// Largest pixel count decoded: 128 MiB of 32-bit pixels, Qt's own default
// allocation limit for image readers.
constexpr std::uint64_t MaxBitmapPixels = 32ull * 1024 * 1024;


[[noreturn]] void refuse(const std::string& why)
{
    throw PictureError("Invalid bitmap: " + why);
}

// Reads the file and info headers and checks that the picture can be what
// it says before the decoder sizes anything from it. The info header, masks
// and colour table lie between the file header and the pixels; a colour
// table cut short there keeps the entries it has.
BmpLayout checkHeader(std::span<const std::uint8_t> bytes)
{
    std::uint32_t offBits = 0;
    try {
        ByteReader r(bytes);
        if (r.u8("signature") != 'B' || r.u8("signature") != 'M')
            refuse("no BM signature");
        r.u32("file size");  // often wrong in the wild; the real size counts
        r.u32("reserved");
        offBits = r.u32("pixel data offset");
        r.require(4, "info header size");
    } catch (const ReadError& e) {
        refuse(e.what());
    }
    if (offBits < 18 || offBits > std::uint64_t(bytes.size()))
        refuse("pixel data offset " + std::to_string(offBits));
    BmpLayout info;
    static_cast<DibFormat&>(info) = ParseDibHeader(bytes.subspan(14, offBits - 14));
    info.infoSize = info.headerSize;
    info.pixelOffset = offBits;
    if (info.width > MaxBitmapSide || info.height > MaxBitmapSide ||
        std::uint64_t(info.width) * std::uint64_t(info.height) > MaxBitmapPixels)
        refuse("dimensions " + std::to_string(info.width) + " x " + std::to_string(info.height));
    if (info.Embedded())
        refuse("an embedded JPEG or PNG");
    const std::uint64_t available = std::uint64_t(bytes.size()) - offBits;
    if (!info.RunLength()) {
        const std::uint64_t need = info.Stride() * std::uint64_t(info.height);
        if (need > available)
            refuse("pixel data of " + std::to_string(need) + " bytes, " + std::to_string(available) + " there");
    } else if (available < 2) {
        refuse("no run-length data");
    }
    return info;
}

void putLe16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

void putLe32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

void TBitmapPicture::LoadFromBytes(const QByteArray& bytes)
{
    load({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
    m_bytes = bytes;
    m_owner.reset();
}

void TBitmapPicture::LoadFromShared(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner)
{
    load(bytes);
    m_bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    m_owner = std::move(owner);
}

QByteArray TBitmapPicture::SaveToBytes() const
{
    // Bytes that belong to someone else are handed out as a copy of their
    // own, so the answer stays valid after the picture is gone.
    return m_owner ? QByteArray(m_bytes.constData(), m_bytes.size()) : m_bytes;
}

std::span<const std::uint8_t> TBitmapPicture::bytes() const
{
    return {reinterpret_cast<const std::uint8_t*>(m_bytes.constData()), std::size_t(m_bytes.size())};
}

void TBitmapPicture::load(std::span<const std::uint8_t> bytes)
{
    // Only the header is read here: a show holds many pictures and draws
    // them one at a time, so none costs memory for its pixels until then.
    m_layout = checkHeader(bytes);
    TakeNewSerial();
}

QImage TBitmapPicture::decodeWhole(TDrawBudget& budget, TDrawBudget::THeld& held) const
{
    // Run-length pictures are expanded whole, into 32-bit pixels; held
    // before they are decoded, so an image too large is never made.
    const std::uint64_t pixels = std::uint64_t(m_layout.width) * std::uint64_t(m_layout.height);
    held = budget.Hold(pixels * 4);
    budget.Decode(pixels);
    QImage image = DecodePlainBmp(bytes(), m_layout);
    RequireImage(image, "a bitmap's pixels");
    return image;
}

QImage TBitmapPicture::Image() const
{
    if (Empty())
        return {};
    TDrawLimits unlimited;
    unlimited.DecodedPixels = unlimited.HeldBytes = ~std::uint64_t(0);
    TDrawBudget budget(unlimited);
    TDrawBudget::THeld held;
    if (IsPlainBmp(m_layout)) {
        QImage image = DecodePlainBmp(bytes(), m_layout);
        RequireImage(image, "a bitmap's pixels");
        return image;
    }
    const QImage whole = decodeWhole(budget, held);
    TDrawBudget::THeld pieceHeld;
    return ReadPiece(ImageRows(whole), QRect(0, 0, Width(), Height()), 1, 1, budget, pieceHeld);
}

namespace {

// Where a picture can be written straight into the painter's image: only
// when nothing but a whole-pixel translation and a rectangular clip stand
// between them, and the picture's opaque pixels replace what is there.
struct DirectTarget {
    QImage* image = nullptr;
    QRect dest;     // in the image's pixels
    QRect visible;  // the part of dest that may be written
};

bool directTarget(QPainter& painter, const QRect& dest, DirectTarget& out)
{
    if (!painter.isActive() || !painter.device() || painter.device()->devType() != QInternal::Image)
        return false;
    auto* image = static_cast<QImage*>(painter.device());
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QPainter::CompositionMode mode = painter.compositionMode();
    if (painter.opacity() != 1.0 ||
        (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source))
        return false;
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return false;
    const QPoint shift(int(t.dx()), int(t.dy()));
    out.image = image;
    out.dest = dest.translated(shift);
    out.visible = out.dest & image->rect();
    if (painter.hasClipping()) {
        const QRegion clip = painter.clipRegion();
        if (clip.rectCount() > 1)
            return false;
        out.visible &= clip.boundingRect().translated(shift);
    }
    return true;
}

// The source pixels [first, last) of a picture n pixels long drawn over
// destination pixels [d0, d0 + dn) that show the pixels [v0, v1) of it.
std::pair<int, int> sourceSpan(int n, int d0, int dn, int v0, int v1)
{
    const std::int64_t first = std::int64_t(v0 - d0) * n / dn;
    const std::int64_t last = (std::int64_t(v1 - d0) * n + dn - 1) / dn;
    return {int(std::clamp<std::int64_t>(first, 0, n)), int(std::clamp<std::int64_t>(last, 0, n))};
}

} // namespace

bool TBitmapPicture::drawDirect(QPainter& painter, const QRect& dest, TDrawBudget& budget) const
{
    DirectTarget target;
    if (!IsPlainBmp(m_layout) || !directTarget(painter, dest, target))
        return false;
    // Row by row from the file image into the image the painter works
    // on, without detaching it.
    if (target.visible.isEmpty())
        return true;
    budget.Decode(std::uint64_t(target.visible.width()) * std::uint64_t(target.visible.height()));
    const TBmpRows rows(bytes(), m_layout);
    auto* base = reinterpret_cast<QRgb*>(const_cast<uchar*>(target.image->constBits()));
    const std::ptrdiff_t stride = target.image->bytesPerLine() / 4;
    QRgb* out = base + std::ptrdiff_t(target.visible.top()) * stride + target.visible.left();
    const QRect part = target.visible.translated(-target.dest.topLeft());
    for (int y = part.top(); y <= part.bottom(); ++y, out += stride)
        rows.Row(y, out, part.left(), part.right() + 1);
    return true;
}

void TBitmapPicture::StretchDraw(QPainter& painter, const QRect& dest, TDrawBudget& budget) const
{
    if (Empty() || dest.width() <= 0 || dest.height() <= 0)
        return;
    const QSize natural(Width(), Height());
    if (dest.size() == natural && drawDirect(painter, dest, budget))
        return;
    const QRect visible = VisiblePart(painter, dest);
    if (visible.isEmpty())
        return;
    // The source rectangle that reaches the visible part, and the part of
    // dest it covers exactly: with the whole picture visible, the two are
    // the picture and dest.
    const auto [sx0, sx1] = sourceSpan(natural.width(), dest.left(), dest.width(), visible.left(),
                                       visible.right() + 1);
    const auto [sy0, sy1] = sourceSpan(natural.height(), dest.top(), dest.height(), visible.top(),
                                       visible.bottom() + 1);
    if (sx1 <= sx0 || sy1 <= sy0)
        return;
    const QRect source(sx0, sy0, sx1 - sx0, sy1 - sy0);
    const double fx = double(dest.width()) / natural.width();
    const double fy = double(dest.height()) / natural.height();
    const QRectF piece(dest.left() + sx0 * fx, dest.top() + sy0 * fy, source.width() * fx,
                       source.height() * fy);
    const QRect target(QPoint(qRound(piece.left()), qRound(piece.top())),
                       QPoint(qRound(piece.right()) - 1, qRound(piece.bottom()) - 1));
    if (target.isEmpty())
        return;

    // A source rectangle too large to hold decoded is averaged down by
    // whole factors as it is read, to no less than the target's size.
    int kx = 1, ky = 1;
    if (!budget.MayHold(std::uint64_t(source.width()) * std::uint64_t(source.height()) * 4)) {
        kx = std::max(1, source.width() / target.width());
        ky = std::max(1, source.height() / target.height());
    }
    TDrawBudget::THeld wholeHeld, pieceHeld, scaledHeld;
    QImage whole;
    TRowReader rows;
    if (IsPlainBmp(m_layout)) {
        rows = [r = TBmpRows(bytes(), m_layout)](int y, QRgb* out, int x0, int x1) { r.Row(y, out, x0, x1); };
    } else {
        whole = decodeWhole(budget, wholeHeld);
        rows = ImageRows(whole);
    }
    const QImage image = ReadPiece(rows, source, kx, ky, budget, pieceHeld);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (target.size() == image.size()) {
        painter.drawImage(target.topLeft(), image);
    } else if (dest.width() < natural.width() || dest.height() < natural.height()) {
        // Shrinking averages the pixels each target pixel covers.
        scaledHeld = budget.Hold(std::uint64_t(target.width()) * std::uint64_t(target.height()) * 4);
        const QImage scaled = image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        RequireImage(scaled, "a shrunk bitmap");
        painter.drawImage(target.topLeft(), scaled);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(piece, image);
    }
    painter.restore();
}

QByteArray EncodeBmp(const QImage& source)
{
    if (source.isNull())
        throw PictureError("Invalid bitmap: empty image");
    int bits = 24;
    QImage image;
    if (source.format() == QImage::Format_Indexed8) {
        bits = 8;
        image = source;
    } else if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB) {
        bits = 1;
        image = source.convertToFormat(QImage::Format_Mono);
    } else {
        image = source.convertToFormat(QImage::Format_RGB32);
    }
    RequireImage(image, "a bitmap to encode");
    const int w = image.width();
    const int h = image.height();
    const QList<QRgb> palette = bits == 24 ? QList<QRgb>() : image.colorTable();
    const int colours = bits == 24 ? 0 : int(palette.size());
    const std::uint32_t row = std::uint32_t((w * bits + 31) / 32 * 4);
    const std::uint32_t offBits = 14 + 40 + 4 * std::uint32_t(colours);
    QByteArray out;
    out.reserve(int(offBits + row * std::uint32_t(h)));
    out.append("BM");
    putLe32(out, offBits + row * std::uint32_t(h));
    putLe32(out, 0);
    putLe32(out, offBits);
    putLe32(out, 40);
    putLe32(out, std::uint32_t(w));
    putLe32(out, std::uint32_t(h));  // bottom-up
    putLe16(out, 1);
    putLe16(out, std::uint16_t(bits));
    putLe32(out, 0);  // no compression
    putLe32(out, row * std::uint32_t(h));
    putLe32(out, 3780);  // 96 dpi in pixels per metre
    putLe32(out, 3780);
    putLe32(out, std::uint32_t(colours));
    putLe32(out, 0);
    for (QRgb c : palette) {
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray line(int(row), '\0');
        const uchar* src = image.constScanLine(y);
        if (bits == 24) {
            const QRgb* px = reinterpret_cast<const QRgb*>(src);
            for (int x = 0; x < w; ++x) {
                line[3 * x] = char(qBlue(px[x]));
                line[3 * x + 1] = char(qGreen(px[x]));
                line[3 * x + 2] = char(qRed(px[x]));
            }
        } else {
            std::memcpy(line.data(), src, std::size_t((w * bits + 7) / 8));
        }
        out.append(line);
    }
    return out;
}

QByteArray ConvertToBmp(const QByteArray& bytes)
{
    if (bytes.startsWith("BM")) {
        TBitmapPicture check;
        check.LoadFromBytes(bytes);
        return bytes;
    }
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull())
        throw PictureError("Invalid picture: not a format that can be converted to a bitmap");
    if (image.width() > MaxBitmapSide || image.height() > MaxBitmapSide)
        throw PictureError("Invalid picture: too large");
    if (image.hasAlphaChannel()) {
        // Bitmaps are opaque: transparent areas become white.
        QImage flat(image.size(), QImage::Format_RGB32);
        RequireImage(flat, "a picture to convert");
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        p.end();
        image = flat;
    }
    if (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_Mono &&
        image.format() != QImage::Format_MonoLSB)
        image = image.convertToFormat(QImage::Format_RGB32);
    RequireImage(image, "a picture to convert");
    return EncodeBmp(image);
}

} // namespace sld
