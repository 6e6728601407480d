#include "platform/media/VideoSurface.h"

#include <QPainter>

namespace sld::media {

TVideoSurface::TVideoSurface(QWidget* display, QSize naturalSize) : QWidget(display)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(QRect(QPoint(0, 0), naturalSize));
    hide();
}

void TVideoSurface::ShowFrame(const QImage& image)
{
    m_image = image;
    if (isHidden())
        show();
    update();
}

void TVideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A picture smaller than the clip (a damaged stream) leaves black around it.
    if (m_image.width() < width() || m_image.height() < height())
        painter.fillRect(rect(), Qt::black);
    painter.drawImage(0, 0, m_image);
}

} // namespace sld::media
