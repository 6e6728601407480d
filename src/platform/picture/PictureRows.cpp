/*
 * Turns pictures into opaque pixels row by row and builds from the rows just the piece a draw
 * needs. ImageRows wraps a decoded image as a row reader; ReadPiece pulls rows through such a
 * reader, top to bottom, and copies or averages them into a new image; VisiblePart works out how
 * much of a destination can show. The budget is charged before the image is allocated.
 */
#include "platform/picture/PictureRows.h"

#include <QPainter>

#include <cstring>
#include <vector>

namespace sld {

void RequireImage(const QImage& image, const char* what)
{
    if (image.isNull())
        throw PictureError(std::string("No memory for ") + what);
}

TRowReader ImageRows(const QImage& image)
{
    if (image.format() == QImage::Format_Indexed8) {
        QList<QRgb> table = image.colorTable();
        // Padded to 256 entries so that every index byte has a colour; missing ones are black.
        table.resize(256, qRgb(0, 0, 0));
        return [image, table](int y, QRgb* out, int x0, int x1) {
            const uchar* line = image.constScanLine(y);
            for (int x = x0; x < x1; ++x)
                *out++ = table[line[x]] | 0xFF000000u;
        };
    }
    return [image](int y, QRgb* out, int x0, int x1) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = x0; x < x1; ++x)
            *out++ = line[x] | 0xFF000000u;
    };
}

QImage ReadPiece(const TRowReader& rows, const QRect& S, int kx, int ky, TDrawBudget& budget,
                 TDrawBudget::THeld& held)
{
    // Rounded up so that a partial block still gets a pixel: 10 columns by 4 make 3, covering 4, 4
    // and 2. Both factors must be at least 1.
    const int ow = (S.width() + kx - 1) / kx;
    const int oh = (S.height() + ky - 1) / ky;
    budget.Decode(std::uint64_t(S.width()) * std::uint64_t(S.height()));
    // The new hold is taken before the assignment releases what held had, so for a moment both
    // count against the limit.
    held = budget.Hold(std::uint64_t(ow) * std::uint64_t(oh) * 4);
    QImage out(ow, oh, QImage::Format_RGB32);
    RequireImage(out, "a picture's pixels");
    if (kx == 1 && ky == 1) {
        for (int y = 0; y < oh; ++y)
            rows(S.top() + y, reinterpret_cast<QRgb*>(out.scanLine(y)), S.left(), S.right() + 1);
        return out;
    }
    // Block sums per output column, one row of blocks at a time.
    std::vector<QRgb> line(std::size_t(S.width()));
    std::vector<std::uint64_t> sums(std::size_t(ow) * 3);
    for (int oy = 0; oy < oh; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = S.top() + oy * ky;
        const int y1 = std::min(y0 + ky, S.bottom() + 1);
        for (int y = y0; y < y1; ++y) {
            rows(y, line.data(), S.left(), S.right() + 1);
            for (int x = 0; x < S.width(); ++x) {
                std::uint64_t* s = &sums[std::size_t(x / kx) * 3];
                s[0] += qRed(line[std::size_t(x)]);
                s[1] += qGreen(line[std::size_t(x)]);
                s[2] += qBlue(line[std::size_t(x)]);
            }
        }
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(oy));
        for (int ox = 0; ox < ow; ++ox) {
            const int bw = std::min(kx, S.width() - ox * kx);
            // Edge blocks divide by their own pixel count, and adding n / 2 rounds to nearest: a
            // sum of 7 over 2 pixels gives 4.
            const std::uint64_t n = std::uint64_t(bw) * std::uint64_t(y1 - y0);
            const std::uint64_t* s = &sums[std::size_t(ox) * 3];
            dst[ox] = qRgb(int((s[0] + n / 2) / n), int((s[1] + n / 2) / n), int((s[2] + n / 2) / n));
        }
    }
    return out;
}

QRect VisiblePart(const QPainter& painter, const QRect& dest)
{
    QRectF area = QRectF(dest);
    if (const QPaintDevice* device = painter.device()) {
        bool invertible = false;
        const QTransform toLogical = painter.deviceTransform().inverted(&invertible);
        if (invertible)
            area &= toLogical.mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    if (painter.hasClipping())
        area &= painter.clipBoundingRect();
    // Rounding outward keeps partly covered pixels; the intersection then trims the result back to
    // dest.
    return area.toAlignedRect() & dest;
}

} // namespace sld
