#pragma once
// A dialog-style form as the toolkit made them: fixed size, Escape presses
// the cancel button (nothing without one), closing the window gives mrCancel,
// and it can be centred on the screen when it is shown. It is shown as a
// transient of the window it belongs to (see ModalOwner), with its caption
// exactly as set.

#include <QDialog>

class QPushButton;

namespace sld {

class TDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TDialogForm(QWidget* parent = nullptr);

    // The button Escape presses; nullptr: Escape does nothing.
    void SetCancelButton(QPushButton* button) { FCancelButton = button; }
    QPushButton* CancelButton() const { return FCancelButton; }

    // Gives the form this client size and keeps it.
    void SetClientSize(int width, int height);

    // Centre the outer frame on the screen (ScreenRect) each time the form is shown.
    bool CenterOnShow = false;

    // Closing the window ends the modal loop with mrCancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPushButton* FCancelButton = nullptr;
};

// Both average character sizes the dialogs lay themselves out by: the
// extent of "A".."Z" "a".."z" in the font, width divided by 52 (truncating).
struct TAverageCharSize {
    int X = 0;
    int Y = 0;
};
TAverageCharSize AverageCharSize(const QFont& font);

// The screen the dialogs are centred on and sized by: the monitor the show
// plays on (ShowScreen), which is the primary one unless another was chosen.
QRect ScreenRect();
QSize ScreenSize();  // ScreenRect's size in pixels

} // namespace sld
