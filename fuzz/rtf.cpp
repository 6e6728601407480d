// The rich-text engine: a document read from 8-bit RTF, its character
// heights read and changed the way the player scales rich text, and printed
// into a small canvas. Printing raises the error a picture in the text
// raised when drawn (damaged pixel data, or past the drawing budget).

#include "support/FuzzTarget.h"

#include "platform/picture/Graphic.h"
#include "platform/rtf/RichTextEngine.h"

#include <QImage>
#include <QPainter>

namespace sld::fuzz::rtf {

int FuzzOne(const std::uint8_t* data, std::size_t size)
{
    TRichTextEngine engine;
    engine.LoadFromRtf(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Every height half as large again, as on a 144-dpi screen; a few
    // characters one at a time as well.
    engine.ScaleCharHeights(3, 2);
    for (int pos = 0; pos <= engine.TextLength() && pos < 16; ++pos)
        engine.SetCharHeight(pos, engine.CharHeight(pos) + 20);
    QImage canvas(CanvasWidth, CanvasHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // The canvas in twips at 96 dpi: 15 twips a pixel.
    try {
        engine.Render(painter, TwipsRect{30, 30, CanvasWidth * 15 - 30, CanvasHeight * 15 - 30}, 96, 96);
    } catch (const PictureError&) {
    }
    return 0;
}

} // namespace sld::fuzz::rtf

SLD_FUZZ_REGISTER(rtf, true)
