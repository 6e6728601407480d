#pragma once
// A speed button that, while held down, repeats its click: 200 ms after the
// press, then every 100 ms, and once more on release over the button. It
// never takes the focus itself but can show a focus rectangle for the
// control it belongs to.

#include <QAbstractButton>
#include <QPixmap>

class QTimer;

namespace sld {

enum TTimeBtnState : unsigned { tbFocusRect = 1, tbAllowTimer = 2 };
using TTimeBtnStates = unsigned;   // a set of TTimeBtnState bits

class TTimerSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TTimerSpeedButton(QWidget* parent = nullptr);

    TTimeBtnStates TimeBtnStates() const { return FTimeBtnStates; }
    void SetTimeBtnStates(TTimeBtnStates states);

    // The glyph: NumGlyphs images side by side (normal, disabled, pressed);
    // its bottom-left pixel's colour is transparent.
    QPixmap Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap& glyph);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int count);

    // The repeat timer, made on the first press that needs it.
    QTimer* RepeatTimer() const { return FRepeatTimer; }
    // One tick of the repeat timer.
    void TimerExpired();

    QSize sizeHint() const override { return {15, 9}; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap GlyphImage(int index) const;

    TTimeBtnStates FTimeBtnStates = 0;
    QPixmap FGlyph;
    int FNumGlyphs = 1;
    QTimer* FRepeatTimer = nullptr;
    bool FMouseHeld = false;   // the left button went down here and is not up yet
};

} // namespace sld
