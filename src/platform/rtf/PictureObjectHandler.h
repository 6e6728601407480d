#pragma once
// Lays out and draws the pictures placed in a document's text, at their
// goal size in twips converted for the device being drawn on.

#include "platform/rtf/RtfModel.h"

#include <QObject>
#include <QTextObjectInterface>

namespace sld {

class PictureObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    PictureObjectHandler(const RtfPictureList& pictures, int dpiX, int dpiY)
        : m_pictures(pictures), m_dpiX(dpiX), m_dpiY(dpiY) {}

    QSizeF intrinsicSize(QTextDocument* doc, int pos, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int pos,
                    const QTextFormat& format) override;

private:
    const RtfPictureList& m_pictures;
    int m_dpiX, m_dpiY;
};

} // namespace sld
