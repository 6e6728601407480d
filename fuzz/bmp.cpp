// The BMP picture: loaded from the file image (only its header is read
// then), drawn stretched and at its natural size into a small canvas. The
// pixels are decoded when drawn, so a damaged run-length or bit-field file
// raises PictureError there, as may a draw past the budget.

#include "support/FuzzTarget.h"

#include "platform/picture/BitmapPicture.h"

#include <QImage>
#include <QPainter>

namespace sld::fuzz::bmp {

int FuzzOne(const std::uint8_t* data, std::size_t size)
{
    TBitmapPicture picture;
    try {
        picture.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const PictureError&) {
        return 0;
    }
    if (!Drawable(picture.Width(), picture.Height()))
        return 0;
    QImage canvas(CanvasWidth, CanvasHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    try {
        // Natural size first, reaching past the canvas and clipped; then
        // stretched, shrunk and at natural size again.
        painter.setClipRect(QRect(2, 1, CanvasWidth / 2, CanvasHeight / 2));
        picture.Draw(painter, -3, -2);
        painter.setClipping(false);
        picture.StretchDraw(painter, QRect(3, 2, CanvasWidth - 10, CanvasHeight - 7));
        picture.StretchDraw(painter, QRect(0, 0, 7, 5));
        picture.Draw(painter, 1, 1);
    } catch (const PictureError&) {
    }
    return 0;
}

} // namespace sld::fuzz::bmp

SLD_FUZZ_REGISTER(bmp, false)
