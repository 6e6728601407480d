// The WMF and EMF players: a metafile loaded from its bytes and played,
// stretched, into a small canvas. Playing may end with TBudgetError (a
// bitmap or a record count larger than a slide may cost).

#include "support/FuzzTarget.h"

#include "platform/metafile/MetafilePicture.h"
#include "platform/io/ByteReader.h"
#include "platform/picture/DrawBudget.h"

#include <QImage>
#include <QPainter>

namespace sld::fuzz::metafile {

int FuzzOne(const std::uint8_t* data, std::size_t size)
{
    TMetafilePicture picture;
    try {
        picture.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const PictureError&) {
        return 0;
    } catch (const ReadError&) {
        return 0;
    }
    if (!Drawable(picture.Width(), picture.Height()))
        return 0;
    QImage canvas(CanvasWidth, CanvasHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    try {
        picture.StretchDraw(painter, QRect(2, 3, CanvasWidth - 8, CanvasHeight - 9));
    } catch (const TBudgetError&) {
    }
    return 0;
}

} // namespace sld::fuzz::metafile

SLD_FUZZ_REGISTER(metafile, true)
