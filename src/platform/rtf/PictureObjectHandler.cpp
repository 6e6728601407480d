/*
 * Sizes and paints the pictures in a text layout. The first exception from a picture is stored,
 * which turns later draws into no-ops until the caller collects it through RethrowFailure.
 */
#include "platform/rtf/PictureObjectHandler.h"

#include "platform/picture/Graphic.h"
#include "platform/rtf/RichTextEngine.h"

#include <QPainter>

namespace sld {

QSizeF PictureObjectHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    // A goal width of 2880 twips at 96 dpi gives 192 pixels.
    return QSizeF(MulDiv(format.intProperty(rtfprop::PictureWidth), m_dpiX, 1440),
                  MulDiv(format.intProperty(rtfprop::PictureHeight), m_dpiY, 1440));
}

void PictureObjectHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                      const QTextFormat& format)
{
    const int index = format.intProperty(rtfprop::PictureIndex);
    if (index < 0 || index >= static_cast<int>(m_pictures.size()) || !m_pictures[std::size_t(index)])
        return;
    const QRect dest(qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height()));
    if (dest.isEmpty())
        return;
    if (m_failure)
        return;
    // Save and restore stand outside the try, so the painter gets its state back even when
    // StretchDraw throws halfway.
    painter->save();
    try {
        m_pictures[std::size_t(index)]->StretchDraw(*painter, dest, m_budget);
    } catch (...) {
        m_failure = std::current_exception();
    }
    painter->restore();
}

void PictureObjectHandler::RethrowFailure() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

} // namespace sld
