#pragma once
// The player's paint box: a widget with a backing image that stands in for
// the window's device context. Its paint handler draws into the backing
// image; drawing on its canvas from outside a paint shows at once through a
// synchronous repaint of the drawn rectangle. A full repaint runs the paint
// handler again, so the window shows the finished slide after it.

#include "present/PaintTarget.h"
#include "present/Transition.h"

#include <QImage>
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
    void DrawImage(QPoint At, const QImage& Source, const QRect& SourceRect) override;
    void DrawImage(QPoint At, const QImage& Source) { DrawImage(At, Source, Source.rect()); }

    // The canvas's lock, held by a running transition.
    TCanvasLock& CanvasLock() { return FCanvasLock; }

    // What the paint box shows, and how often its canvas was drawn on from
    // outside the paint handler, for tests.
    const QImage& Backing() const { return FBacking; }
    int CanvasDraws() const { return FCanvasDraws; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void EnsureBacking();
    qreal Ratio() const;

    QImage FBacking;         // device pixels
    bool FInPaint = false;   // the paint handler is running
    bool FFlushing = false;  // a canvas draw is being shown
    int FCanvasDraws = 0;
    TCanvasLock FCanvasLock;
};

} // namespace sld
