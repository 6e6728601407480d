#pragma once
// Rendering a metafile fixture the way a slide does: a white image, the
// picture stretched into a destination rectangle.

#include "platform/metafile/MetafilePicture.h"

#include <QImage>
#include <QPainter>
#include <string>

namespace mftest {

inline QByteArray Q(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

inline QImage Render(const std::string& bytes, QSize size, QRect dest = {})
{
    sld::TMetafilePicture pic;
    pic.LoadFromBytes(Q(bytes));
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    pic.StretchDraw(p, dest.isNull() ? QRect(QPoint(0, 0), size) : dest);
    return img;
}

// The bounding box of the pixels that are not white; null when none.
inline QRect InkBox(const QImage& img, int threshold = 128)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < threshold)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace mftest
