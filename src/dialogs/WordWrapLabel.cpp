/*
 * Replaces QLabel's own painting with DrawTextDraw, translating the label's font, palette and
 * horizontal alignment into its arguments.
 */
#include "dialogs/WordWrapLabel.h"

#include "platform/drawtext/DrawText.h"

#include <QPainter>

namespace sld {

TWordWrapLabel::TWordWrapLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
}

void TWordWrapLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                             foregroundRole()));
    // Any alignment other than centre or right draws from the left; vertical alignment is not
    // consulted.
    unsigned flags = DT_WORDBREAK | DT_EXPANDTABS;
    if (alignment() & Qt::AlignHCenter)
        flags |= DT_CENTER;
    else if (alignment() & Qt::AlignRight)
        flags |= DT_RIGHT;
    DrawTextDraw(p, contentsRect(), text(), flags);
}

} // namespace sld
