#pragma once
// Lays out and draws the pictures placed in a document's text, at their
// goal size in twips converted for the device being drawn on, charging the
// slide's budget. The layout that calls drawObject is the toolkit's, which
// must not be left by an exception: a picture's error is kept, no picture
// is drawn after it, and RethrowFailure throws it once the layout is done.

#include "platform/picture/DrawBudget.h"
#include "platform/rtf/RtfModel.h"

#include <QObject>
#include <QTextObjectInterface>

#include <exception>

namespace sld {

class PictureObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    PictureObjectHandler(const RtfPictureList& pictures, int dpiX, int dpiY, TDrawBudget& budget)
        : m_pictures(pictures), m_dpiX(dpiX), m_dpiY(dpiY), m_budget(budget) {}

    QSizeF intrinsicSize(QTextDocument* doc, int pos, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int pos,
                    const QTextFormat& format) override;

    void RethrowFailure() const;

private:
    const RtfPictureList& m_pictures;
    int m_dpiX, m_dpiY;
    TDrawBudget& m_budget;
    std::exception_ptr m_failure;
};

} // namespace sld
