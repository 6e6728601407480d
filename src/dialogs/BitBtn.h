#pragma once
// The toolkit's bitmap button: a push button with the standard glyph of its
// kind and a modal result that closes the dialog holding it.

#include <QPushButton>

#include <cstdint>

namespace sld {

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry,
                   bkIgnore, bkAll };

class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TBitBtn(QWidget* parent = nullptr);

    // Sets the glyph of the kind (none for bkCustom).
    void SetKind(TBitBtnKind kind);
    TBitBtnKind Kind() const { return FKind; }

    // Non-zero: a click ends the dialog holding the button with this result.
    int ModalResult = 0;

private:
    void Clicked();

    TBitBtnKind FKind = bkCustom;
};

// A dialog's button of that kind on parent: the object name the tests find
// it by, the caption string CaptionId, and the modal result it gives.
TBitBtn* NewDialogButton(QWidget* parent, const char* Name, TBitBtnKind Kind,
                         std::uint32_t CaptionId, int ModalResult);

} // namespace sld
