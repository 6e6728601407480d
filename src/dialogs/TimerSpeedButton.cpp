/*
 * Draws a bevelled push button with a glyph cut from a strip and turns a long press into a stream
 * of clicked signals. A mouse press starts a child timer, each tick re-emits the signal while the
 * press still holds, and release stops it. State setters only store and call update(), so painting
 * reads whatever is current.
 */
#include "dialogs/TimerSpeedButton.h"

#include <QBitmap>
#include <algorithm>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <qdrawutil.h>

namespace sld {

TTimerSpeedButton::TTimerSpeedButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// The new set replaces the old one whole, so a caller changing one bit passes the other along.
void TTimerSpeedButton::SetTimeBtnStates(TTimeBtnStates states)
{
    if (states == FTimeBtnStates)
        return;
    FTimeBtnStates = states;
    update();
}

void TTimerSpeedButton::SetGlyph(const QPixmap& glyph)
{
    FGlyph = glyph;
    if (!FGlyph.isNull()) {
        const QImage image = FGlyph.toImage();
        const QRgb transparent = image.pixel(0, image.height() - 1);
        FGlyph.setMask(QBitmap::fromImage(image.createMaskFromColor(transparent)));
    }
    update();
}

void TTimerSpeedButton::SetNumGlyphs(int count)
{
    // At least 1, because GlyphImage divides the strip's width by this count.
    FNumGlyphs = std::clamp(count, 1, 4);
    update();
}

void TTimerSpeedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FMouseHeld = true;
    QAbstractButton::mousePressEvent(event);
    if (FTimeBtnStates & tbAllowTimer) {
        if (!FRepeatTimer) {
            FRepeatTimer = new QTimer(this);
            connect(FRepeatTimer, &QTimer::timeout, this, &TTimerSpeedButton::TimerExpired);
        }
        // Set on each press, since TimerExpired leaves the interval at 100.
        FRepeatTimer->setInterval(200);
        FRepeatTimer->start();
    }
}

void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FMouseHeld = false;
    QAbstractButton::mouseReleaseEvent(event);
    if (FRepeatTimer)
        FRepeatTimer->stop();
}

void TTimerSpeedButton::TimerExpired()
{
    if (FRepeatTimer)
        FRepeatTimer->setInterval(100);
    // isDown() turns false while the pointer is dragged off the button, so ticks pass silently and
    // clicks resume when it returns.
    if (isDown() && FMouseHeld) {
        try {
            emit clicked(false);
        } catch (...) {
            // A handler that throws ends the repeat, or the next tick would call it again.
            if (FRepeatTimer)
                FRepeatTimer->stop();
            throw;
        }
    }
}

QPixmap TTimerSpeedButton::GlyphImage(int index) const
{
    if (FGlyph.isNull())
        return {};
    // A 30-pixel strip of 3 images gives w = 10, so index 2 is cut from x = 20. An index past the
    // count yields a null pixmap, which paintEvent takes as its cue to fall back.
    const int w = FGlyph.width() / FNumGlyphs;
    if (index >= FNumGlyphs)
        return {};
    return FGlyph.copy(index * w, 0, w, FGlyph.height());
}

void TTimerSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool down = isDown();
    // The raised (or, held, sunken) bevel of a speed button.
    qDrawWinButton(&p, rect(), palette(), down, &palette().brush(QPalette::Button));
    QPixmap glyph;
    if (!isEnabled()) {
        glyph = GlyphImage(1);
        if (glyph.isNull())
            glyph = QIcon(GlyphImage(0)).pixmap(GlyphImage(0).size(), QIcon::Disabled);
    } else if (down) {
        glyph = GlyphImage(2);
    }
    if (glyph.isNull())
        glyph = GlyphImage(0);
    // Glyph and focus rectangle both shift one pixel right and down while pressed.
    const int offset = down ? 1 : 0;
    if (!glyph.isNull())
        p.drawPixmap((width() - glyph.width()) / 2 + offset, (height() - glyph.height()) / 2 + offset,
                     glyph);
    if (FTimeBtnStates & tbFocusRect) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(3, 3, -3, -3).translated(offset, offset);
        option.backgroundColor = palette().color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

} // namespace sld
