#include "app/PaintBox.h"

#include "present/SlideBitmaps.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <cstring>

namespace sld {

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    // The backing image covers every pixel; no background of our own.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

qreal TPaintBox::Ratio() const
{
    return devicePixelRatioF();
}

QSize TPaintBox::DeviceSize() const
{
    const qreal r = Ratio();
    return QSize(int(std::lround(width() * r)), int(std::lround(height() * r)));
}

void TPaintBox::EnsureBacking()
{
    const QSize size = DeviceSize();
    if (FBacking.size() == size)
        return;
    const int depth = screen() ? screen()->depth() : 32;
    FBacking = QImage(size, ScreenPixelFormat(depth));
    FBacking.fill(Qt::white);
    FSourceKey = 0;
    FSourceInBacking = QRegion();
    FSourceOnScreen = QRegion();
}

namespace {

// Logical pixels (widget coordinates) to device pixels: the device pixels
// that the logical rectangle touches at all, and those that it covers
// wholly. Both are the same at a ratio of 1 or 2.
QRect ToDeviceOuter(const QRect& r, qreal ratio)
{
    return QRect(QPoint(int(std::floor(r.left() * ratio)), int(std::floor(r.top() * ratio))),
                 QPoint(int(std::ceil((r.right() + 1) * ratio)) - 1,
                        int(std::ceil((r.bottom() + 1) * ratio)) - 1));
}

QRect ToDeviceInner(const QRect& r, qreal ratio)
{
    return QRect(QPoint(int(std::ceil(r.left() * ratio)), int(std::ceil(r.top() * ratio))),
                 QPoint(int(std::floor((r.right() + 1) * ratio)) - 1,
                        int(std::floor((r.bottom() + 1) * ratio)) - 1));
}

// Device pixels to the logical pixels that cover them.
QRect ToLogical(const QRect& r, qreal ratio)
{
    return QRect(QPoint(int(std::floor(r.left() / ratio)), int(std::floor(r.top() / ratio))),
                 QPoint(int(std::ceil((r.right() + 1) / ratio)) - 1,
                        int(std::ceil((r.bottom() + 1) / ratio)) - 1));
}

} // namespace

void TPaintBox::CopyToBacking(QPoint At, const QImage& Source, const QRect& SourceRect)
{
    if (Source.format() == FBacking.format() && Source.depth() % 8 == 0) {
        // The usual case: the slide bitmaps are in the backing image's own
        // format, so every line is one block copy.
        const int bytes = FBacking.depth() / 8;
        const std::size_t length = std::size_t(SourceRect.width()) * bytes;
        for (int y = 0; y < SourceRect.height(); ++y)
            std::memcpy(FBacking.scanLine(At.y() + y) + std::size_t(At.x()) * bytes,
                        Source.constScanLine(SourceRect.top() + y) +
                            std::size_t(SourceRect.left()) * bytes,
                        length);
        return;
    }
    QPainter p(&FBacking);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Rectangles in pixels of both images, whatever their pixel ratios say.
    p.drawImage(QRect(At, SourceRect.size()), Source, SourceRect);
}

void TPaintBox::DrawImage(QPoint At, const QImage& Source, const QRect& SourceRect)
{
    EnsureBacking();
    if (FBacking.isNull() || Source.isNull())
        return;
    // Where Source's pixel (0, 0) lands, and what is drawn on the backing
    // image; what lies off either image is left out.
    const QPoint origin = At - SourceRect.topLeft();
    const QRect target =
        SourceRect.intersected(Source.rect()).translated(origin).intersected(FBacking.rect());
    if (Source.cacheKey() != FSourceKey || origin != FSourceOrigin) {
        FSourceKey = Source.cacheKey();
        FSourceOrigin = origin;
        FSourceInBacking = QRegion();
        FSourceOnScreen = QRegion();
    }
    if (!target.isEmpty()) {
        for (const QRect& part : QRegion(target).subtracted(FSourceInBacking))
            CopyToBacking(part.topLeft(), Source, part.translated(-origin));
        FSourceInBacking += target;
    }
    if (FInPaint)
        return;
    ++FCanvasDraws;
    // Show the drawn rectangle now, as drawing on a window's DC did; what
    // the screen shows of this image already needs no repaint.
    FLastFlush = QRegion(target).subtracted(FSourceOnScreen);
    if (FLastFlush.isEmpty())
        return;
    const qreal r = Ratio();
    QRegion logical;
    for (const QRect& part : FLastFlush)
        logical += ToLogical(part, r);
    FFlushing = true;
    repaint(logical);
    FFlushing = false;
}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    EnsureBacking();
    if (!FFlushing && OnPaint) {
        FInPaint = true;
        OnPaint();
        FInPaint = false;
    }
    const qreal r = Ratio();
    QRegion outer, inner;
    {
        QPainter p(this);
        for (const QRect& part : event->region()) {
            p.drawImage(QRectF(part), FBacking, QRectF(part.topLeft() * r, part.size() * r));
            outer += ToDeviceOuter(part, r);
            inner += ToDeviceInner(part, r);
        }
    }
    // The screen now shows the backing image there; only the pixels wholly
    // painted from the last drawn image show that image.
    FSourceOnScreen = FSourceOnScreen.subtracted(outer).united(inner.intersected(FSourceInBacking));
}

} // namespace sld
