#include "app/PaintBox.h"

#include "present/SlideBitmaps.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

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
}

void TPaintBox::DrawImage(QPoint At, const QImage& Source, const QRect& SourceRect)
{
    EnsureBacking();
    if (FBacking.isNull() || Source.isNull())
        return;
    {
        QPainter p(&FBacking);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        QImage src = Source;
        src.setDevicePixelRatio(1);
        p.drawImage(At, src, SourceRect);
    }
    if (FInPaint)
        return;
    ++FCanvasDraws;
    // Show the drawn rectangle now, as drawing on a window's DC did.
    const qreal r = Ratio();
    const QRect device(At, SourceRect.size());
    const QRect logical(QPoint(int(std::floor(device.left() / r)), int(std::floor(device.top() / r))),
                        QPoint(int(std::ceil((device.right() + 1) / r)) - 1,
                               int(std::ceil((device.bottom() + 1) / r)) - 1));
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
    QPainter p(this);
    QImage shown = FBacking;
    shown.setDevicePixelRatio(Ratio());
    p.drawImage(event->rect(), shown, QRectF(event->rect().topLeft() * Ratio(),
                                             event->rect().size() * Ratio()));
}

} // namespace sld
