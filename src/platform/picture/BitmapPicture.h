#pragma once
// A Windows bitmap picture: the bytes of a BMP file image, decoded by the
// DIB decoder (1, 4, 8, 16, 24 and 32 bits, RLE4/RLE8, top-down, bit fields
// of any widths) and kept unchanged for saving. The header is checked first, so a file whose
// dimensions are absurd or whose pixel data cannot be there never reaches
// the decoder and never sizes an allocation.

#include "platform/picture/BmpDecode.h"
#include "platform/picture/DrawBudget.h"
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
    bool Empty() const override { return m_layout.width == 0; }
    int Width() const override { return m_layout.width; }
    int Height() const override { return m_layout.height; }
    using TGraphic::Draw;
    using TGraphic::StretchDraw;
    // Opaque; averaged over the area each target pixel covers when the
    // picture is shrunk, plain pixel repetition when it is enlarged or
    // drawn at its natural size. Only the source rows and columns that
    // reach the visible part of dest are decoded.
    void StretchDraw(QPainter& painter, const QRect& dest, TDrawBudget& budget) const override;

    // The decoded pixels (opaque RGB32), decoded for the call; throws
    // PictureError when they cannot be.
    QImage Image() const;
    // Bits per pixel of the stored file (1, 4, 8, 16, 24 or 32).
    int BitCount() const { return m_layout.bitCount; }

private:
    // Checks bytes and notes their layout; throws PictureError and then
    // changes nothing.
    void load(std::span<const std::uint8_t> bytes);
    std::span<const std::uint8_t> bytes() const;
    // Draws at natural size straight into the painter's image, row by row
    // from the file image; false when the painter does not allow it.
    bool drawDirect(QPainter& painter, const QRect& dest, TDrawBudget& budget) const;
    // A run-length, bit-field or 16-bit file decoded whole by the image
    // reader, its bytes held in held.
    QImage decodeWhole(TDrawBudget& budget, TDrawBudget::THeld& held) const;

    // A picture is never held decoded beside its file image: it is decoded
    // for each draw, as much of it as that draw shows.
    QByteArray m_bytes;
    // Keeps shared bytes alive (m_bytes then only points at them).
    std::shared_ptr<const void> m_owner;
    BmpLayout m_layout;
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
