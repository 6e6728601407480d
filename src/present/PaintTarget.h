#pragma once
// What the drawing side sees of the paint box in the window: a surface to
// draw slide images on at once. Whatever is drawn shows immediately; the
// window's next full repaint shows the finished slide image again.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace sld {

class TPaintTarget {
public:
    virtual ~TPaintTarget() = default;
    // The paint box's size in device pixels (the slide bitmaps' size).
    virtual QSize DeviceSize() const = 0;
    // Copies Source's SourceRect (device pixels) with its top-left corner at
    // At, and shows that rectangle before returning.
    virtual void DrawImage(QPoint At, const QImage& Source, const QRect& SourceRect) = 0;
};

} // namespace sld
