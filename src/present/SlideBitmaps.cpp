/*
 * Prepares the pair of equally sized bitmaps and lays the background on the work bitmap.
 * EnsureBitmaps has to run before PaintBackground, which quietly does nothing on a null bitmap. An
 * empty size leaves both bitmaps null.
 */
#include "present/SlideBitmaps.h"

#include "platform/picture/DrawBudget.h"
#include "platform/picture/Graphic.h"
#include "present/PictureLayout.h"

#include <QPainter>

#include <string>

namespace sld {

QImage::Format ScreenPixelFormat(int BitsPerPixel)
{
    return BitsPerPixel == 16 ? QImage::Format_RGB16 : QImage::Format_RGB32;
}

void EnsureBitmaps(QImage& ScreenBitmap, QImage& WorkBitmap, QSize Size, QImage::Format Format)
{
    for (QImage* bitmap : {&ScreenBitmap, &WorkBitmap}) {
        // Only the size is compared, so a bitmap that is kept also keeps its format and its old
        // pixels. Dropping the old image first lets its memory go before the new one is allocated.
        if (!bitmap->isNull() && bitmap->size() != Size)
            *bitmap = QImage();
        if (bitmap->isNull() && !Size.isEmpty()) {
            *bitmap = QImage(Size, Format);
            if (bitmap->isNull())
                throw PictureError("No memory for a slide bitmap of " + std::to_string(Size.width()) + " x " +
                                   std::to_string(Size.height()));
            bitmap->fill(Qt::black);
        }
    }
}

void PaintBackground(QImage& WorkBitmap, const TGraphic* Background, int BitsPerPixel,
                     TDrawBudget& Budget)
{
    if (WorkBitmap.isNull())
        return;
    const int w = WorkBitmap.width();
    const int h = WorkBitmap.height();
    QPainter p(&WorkBitmap);
    if (BitsPerPixel > 8 && Background) {
        // The bitmap is both the frame to tile and the visible area, so tiling stops at its edges.
        const TPixelRect whole{0, 0, w, h};
        TileGraphic(p, *Background, whole, dfTileHorz | dfTileVert, whole, Budget);
        return;
    }
    p.fillRect(QRect(0, 0, w, h), Qt::white);
    p.fillRect(QRect(0, 0, w, 1), Qt::black);
    p.fillRect(QRect(0, 0, 1, h), Qt::black);
}

} // namespace sld
