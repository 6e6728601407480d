#pragma once
// A Windows bitmap picture: the bytes of a BMP file image, decoded by the
// DIB decoder (1, 4, 8, 16, 24 and 32 bits, RLE4/RLE8, top-down, bit fields
// of any widths) and kept unchanged for saving. The header is checked first, so a file whose
// dimensions are absurd or whose pixel data cannot be there never reaches
// the decoder and never sizes an allocation.

#include "platform/picture/BmpDecode.h"
#include "platform/picture/Graphic.h"

#include <QImage>

namespace sld {

// Largest width or height accepted.
constexpr int MaxBitmapSide = 16384;

class TBitmapPicture : public TGraphic {
public:
    TBitmapPicture() = default;

    void LoadFromBytes(const QByteArray& bytes) override;
    void LoadFromShared(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner) override;
    QByteArray SaveToBytes() const override;
    bool Empty() const override { return !m_inPlace && m_image.isNull(); }
    int Width() const override { return m_inPlace ? m_layout.width : m_image.width(); }
    int Height() const override { return m_inPlace ? m_layout.height : m_image.height(); }
    // Opaque; averaged over the area each target pixel covers when the
    // picture is shrunk, plain pixel repetition when it is enlarged or
    // drawn at its natural size.
    void StretchDraw(QPainter& painter, const QRect& dest) const override;
    void Draw(QPainter& painter, int x, int y) const override;

    // The decoded pixels (opaque RGB32).
    QImage Image() const;
    // Bits per pixel of the stored file (1, 4, 8, 16, 24 or 32).
    int BitCount() const { return m_bitCount; }

private:
    // Checks bytes and decodes them into m_image, or for a large plain file
    // image only notes its layout; throws PictureError and then changes
    // nothing.
    void load(std::span<const std::uint8_t> bytes);
    std::span<const std::uint8_t> bytes() const;
    // The decoded pixels; when not held, in scratch memory that the next
    // call reuses, so only for making a copy of them at once.
    QImage decodedForDraw() const;
    // Draws at natural size (dest.size() is the picture's).
    void drawNatural(QPainter& painter, const QRect& dest) const;

    QByteArray m_bytes;
    // Keeps shared bytes alive (m_bytes then only points at them).
    std::shared_ptr<const void> m_owner;
    // A large picture in a plain layout is not held decoded beside its file
    // image: most are drawn once, shrunk into their frame, and are decoded
    // for that draw only (at natural size straight into the target, row by
    // row). One drawn again (a tile, a picture of every slide) keeps its
    // decoded pixels from then on.
    bool m_inPlace = false;
    BmpLayout m_layout;
    mutable bool m_drawn = false;
    mutable QImage m_image;
    int m_bitCount = 0;
};

// The BMP file image of an image in PNG, JPEG or any format QImage reads
// (a BMP is returned unchanged after it has been checked). 24-bit, or 8-bit
// indexed when the image has a palette of at most 256 colours. Throws
// PictureError when the bytes cannot be decoded.
QByteArray ConvertToBmp(const QByteArray& bytes);

// Writes image as a BMP file image: 8-bit indexed when its format is
// Format_Indexed8, 1-bit for Format_Mono, else 24-bit. For tests and tools.
QByteArray EncodeBmp(const QImage& image);

} // namespace sld
