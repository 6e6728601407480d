/*
 * Gives a push button the current style's icon for its kind and lets a click close the dialog
 * around it. The constructor connects the click to Clicked, which reads ModalResult only then, so
 * NewDialogButton can set it after construction.
 */
#include "dialogs/BitBtn.h"

#include "text/ResourceStrings.h"

#include <QDialog>
#include <QStyle>

namespace sld {

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &TBitBtn::Clicked);
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    FKind = kind;
    QStyle::StandardPixmap pixmap;
    switch (kind) {
    case bkOK: pixmap = QStyle::SP_DialogOkButton; break;
    case bkCancel: pixmap = QStyle::SP_DialogCancelButton; break;
    case bkHelp: pixmap = QStyle::SP_DialogHelpButton; break;
    case bkYes: pixmap = QStyle::SP_DialogYesButton; break;
    case bkNo: pixmap = QStyle::SP_DialogNoButton; break;
    case bkClose: pixmap = QStyle::SP_DialogCloseButton; break;
    case bkAbort: pixmap = QStyle::SP_DialogAbortButton; break;
    case bkRetry: pixmap = QStyle::SP_DialogRetryButton; break;
    case bkIgnore: pixmap = QStyle::SP_DialogIgnoreButton; break;
    case bkAll: pixmap = QStyle::SP_DialogYesToAllButton; break;
    // Clears the icon an earlier kind may have left, and returns before the unset pixmap could be
    // read.
    default: setIcon(QIcon()); return;
    }
    setIcon(style()->standardIcon(pixmap, nullptr, this));
}

void TBitBtn::Clicked()
{
    if (ModalResult == 0)
        return;
    // The button may sit in nested panels, so the search climbs to the nearest QDialog and ends
    // only that one.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->done(ModalResult);
            return;
        }
}

TBitBtn* NewDialogButton(QWidget* parent, const char* Name, TBitBtnKind Kind,
                         std::uint32_t CaptionId, int ModalResult)
{
    // A non-null parent deletes the button with itself, so callers need not.
    auto* button = new TBitBtn(parent);
    button->setObjectName(QString::fromLatin1(Name));
    button->SetKind(Kind);
    button->setText(QString::fromStdString(LoadResString(CaptionId)));
    button->ModalResult = ModalResult;
    return button;
}

} // namespace sld
