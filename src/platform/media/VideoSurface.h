#pragma once
// The clip's video window inside the display widget: a child covering the
// clip's natural size at (0, 0) that paints the current picture. It stays
// hidden until the first picture arrives, so an opened clip shows nothing
// yet, and it lets mouse input through to the display widget.

#include <QImage>
#include <QWidget>

namespace sld::media {

class TVideoSurface : public QWidget {
public:
    TVideoSurface(QWidget* display, QSize naturalSize);
    void ShowFrame(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

} // namespace sld::media
