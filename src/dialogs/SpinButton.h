#pragma once
// Two stacked repeating buttons, up and down, as the spin edit's arrows.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace sld {

class TTimerSpeedButton;

class TSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpinButton(QWidget* parent = nullptr);

    TTimerSpeedButton* UpButton() const { return FUpButton; }
    TTimerSpeedButton* DownButton() const { return FDownButton; }
    TTimerSpeedButton* FocusedButton() const { return FFocusedButton; }

    // A null picture restores the default glyph (REALSPINUP, REALSPINDOWN).
    QPixmap UpGlyph() const;
    void SetUpGlyph(const QPixmap& glyph);
    QPixmap DownGlyph() const;
    void SetDownGlyph(const QPixmap& glyph);
    int UpNumGlyphs() const;
    void SetUpNumGlyphs(int count);
    int DownNumGlyphs() const;
    void SetDownNumGlyphs(int count);

    // Takes the focus when a button is pressed; forgotten when destroyed.
    QWidget* FocusControl() const { return FFocusControl; }
    void SetFocusControl(QWidget* control) { FFocusControl = control; }

    // Called with the spin button as Sender.
    std::function<void(QObject* Sender)> OnUpClick;
    std::function<void(QObject* Sender)> OnDownClick;

    // Makes `button` the focused one of the two (only for a tab stop).
    void SetFocusBtn(TTimerSpeedButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TTimerSpeedButton* CreateButton();
    void AdjustSize();
    void Clicked(TTimerSpeedButton* button);
    bool IsTabStop() const { return (focusPolicy() & Qt::TabFocus) != 0; }

    TTimerSpeedButton* FUpButton;
    TTimerSpeedButton* FDownButton;
    TTimerSpeedButton* FFocusedButton;
    QPointer<QWidget> FFocusControl;
};

} // namespace sld
