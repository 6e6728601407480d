#pragma once
// The player's paint box: a widget with a backing image that stands in for
// the window's device context. Its paint handler draws into the backing
// image; drawing on its canvas from outside a paint shows at once through a
// synchronous repaint of the drawn rectangle. A full repaint runs the paint
// handler again, so the window shows the finished slide after it.
//
// A transition draws ever larger rectangles of one unchanged image, most of
// which the window shows already. So the paint box remembers which of its
// pixels hold the last drawn image, in its backing image and on the screen,
// and copies and repaints only the part of a rectangle that does not show
// that image yet. Anything else drawn or painted there forgets those
// pixels again, so they are drawn anew next time.

#include "present/PaintTarget.h"
#include "present/Transition.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <functional>

namespace sld {

class TPaintBox : public QWidget, public TPaintTarget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    // The paint handler (OnPaint); it draws with DrawImage.
    std::function<void()> OnPaint;

    QSize DeviceSize() const override;
    // An image counts as the same while its QImage::cacheKey() is: every
    // change through QImage or a new QPainter on it gives it a new key.
    void DrawImage(QPoint At, const QImage& Source, const QRect& SourceRect) override;
    void DrawImage(QPoint At, const QImage& Source) { DrawImage(At, Source, Source.rect()); }

    // The canvas's lock, held by a running transition.
    TCanvasLock& CanvasLock() { return FCanvasLock; }

    // What the paint box shows, how often its canvas was drawn on from
    // outside the paint handler, and the device pixels the last such draw
    // repainted, for tests.
    const QImage& Backing() const { return FBacking; }
    int CanvasDraws() const { return FCanvasDraws; }
    const QRegion& LastFlush() const { return FLastFlush; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void EnsureBacking();
    qreal Ratio() const;
    void CopyToBacking(QPoint At, const QImage& Source, const QRect& SourceRect);

    QImage FBacking;         // device pixels
    bool FInPaint = false;   // the paint handler is running
    bool FFlushing = false;  // a canvas draw is being shown
    int FCanvasDraws = 0;
    TCanvasLock FCanvasLock;

    // The image drawn last and where its pixel (0, 0) lies on the backing
    // image; the device pixels that hold it in the backing image, and those
    // that show it on the screen (always a part of the first).
    qint64 FSourceKey = 0;
    QPoint FSourceOrigin;
    QRegion FSourceInBacking;
    QRegion FSourceOnScreen;
    QRegion FLastFlush;
};

} // namespace sld
