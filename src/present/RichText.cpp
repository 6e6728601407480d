#include "present/RichText.h"

#include <QByteArray>
#include <QPainter>

namespace sld {

void PrepareRichText(TRichTextEngine& EdtRTF, const std::string& Rtf, int PixelsPerInch)
{
    EdtRTF.LoadFromRtf(QByteArray(Rtf.data(), static_cast<qsizetype>(Rtf.size())));
    // Every character's height is scaled from its own value, so every run
    // keeps its size relative to the others. The engine does it once per
    // run of one format, which gives what a change per character gives
    // (at 96 dpi: nothing changes) without splitting the document into
    // one-character runs and merging them again.
    EdtRTF.ScaleCharHeights(PixelsPerInch, 96);
}

TwipsRect RichTextLayoutRect(const TPixelRect& R, int LogPixelsX, int LogPixelsY)
{
    // Integer division toward zero, as the page rectangle was computed.
    const auto twipsX = [&](int v) { return static_cast<int>(static_cast<long long>(v) * 1440 / LogPixelsX); };
    const auto twipsY = [&](int v) { return static_cast<int>(static_cast<long long>(v) * 1440 / LogPixelsY); };
    const TwipsRect page{twipsX(R.Left), twipsY(R.Top), twipsX(R.Right), twipsY(R.Bottom)};
    return TwipsRect{page.left + 100, page.top + 100, page.right - 100, page.bottom - 100};
}

void DrawRichText(TRichTextEngine& EdtRTF, QPainter& Canvas, const TPixelRect& R, int LogPixelsX,
                  int LogPixelsY)
{
    if (EdtRTF.Text().isEmpty() || LogPixelsX <= 0 || LogPixelsY <= 0)
        return;
    // Only the glyphs are drawn; the slide shows between them.
    Canvas.setBackgroundMode(Qt::TransparentMode);
    Canvas.setBrush(Qt::NoBrush);

    // The painter's state is the canvas lock: whatever happens inside, it is
    // given back as it was, device coordinates (MM_TEXT) only while printing.
    struct Lock {
        QPainter& p;
        explicit Lock(QPainter& painter) : p(painter) { p.save(); }
        ~Lock() { p.restore(); }
    } lock(Canvas);
    Canvas.resetTransform();
    EdtRTF.Render(Canvas, RichTextLayoutRect(R, LogPixelsX, LogPixelsY), LogPixelsX, LogPixelsY);
}

} // namespace sld
