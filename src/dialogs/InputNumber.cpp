/*
 * Builds a small modal form around an edit made by a caller-supplied factory and runs it to ask
 * for a number. BuildInputForm measures the font and prompt first, places the controls from those
 * sizes, and hands back the form with a pointer to its edit. InputNumber fills that edit, waits
 * for the modal result, and writes the caller's value on OK alone.
 */
#include "dialogs/InputNumber.h"

#include "dialogs/BitBtn.h"
#include "dialogs/ModalResult.h"
#include "platform/system/MulDiv.h"
#include "dialogs/RealSpinEdit.h"
#include "dialogs/WordWrapLabel.h"
#include "platform/drawtext/DrawText.h"

namespace sld {

void BuildInputForm(const std::string& Caption, const std::string& Prompt,
                    std::unique_ptr<TDialogForm>& Form, const TEditClass& EditClass,
                    QLineEdit*& Edit)
{
    auto form = std::make_unique<TDialogForm>();
    const QFont font = form->font();
    const TAverageCharSize avg = AverageCharSize(font);
    const int X = avg.X, Y = avg.Y;
    // Margins and buttons scale with the font: an average character of 6 by 13 gives a horizontal
    // margin of 12, a prompt top of 13 and buttons of 75 by 26.
    const int horzMargin = MulDiv(8, X, 4);
    const int promptTop = MulDiv(8, Y, 8);
    const int buttonWidth = MulDiv(50, X, 4);
    const int buttonHeight = MulDiv(16, Y, 8);

    form->setWindowTitle(QString::fromStdString(Caption));
    const QString prompt = QString::fromStdString(Prompt);
    const QRect promptRect = DrawTextCalc(font, prompt, ScreenSize().width() / 2,
                                          DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    const int clientWidth = std::max(MulDiv(180, X, 4), promptRect.width() + 2 * horzMargin);
    const int clientHeight = MulDiv(56, Y, 8) + promptRect.height();
    form->SetClientSize(clientWidth, clientHeight);
    form->CenterOnShow = true;

    auto* label = new TWordWrapLabel(form.get());
    label->setObjectName(QStringLiteral("Prompt"));
    label->setText(prompt);
    label->setGeometry(horzMargin, promptTop, clientWidth - 2 * horzMargin, promptRect.height());

    QLineEdit* edit = EditClass(form.get());
    edit->setParent(form.get());
    edit->setGeometry(label->x(), label->y() + label->height() + 4, clientWidth - 2 * horzMargin,
                      edit->height());
    // The first control takes the focus when the form comes up.
    edit->setFocus();

    const int buttonTop = clientHeight - MulDiv(22, Y, 8);
    auto* ok = NewDialogButton(form.get(), "OK", bkOK, 65344, mrOk);
    ok->setDefault(true);
    // The pair is centred with three margins between the buttons: at width 270, OK starts at 135 -
    // 75 - 18 = 42 and Cancel at 153, leaving 42 on both sides.
    ok->setGeometry(clientWidth / 2 - buttonWidth - (3 * horzMargin) / 2, buttonTop, buttonWidth,
                    buttonHeight);

    auto* cancel = NewDialogButton(form.get(), "Cancel", bkCancel, 65345, mrCancel);
    form->SetCancelButton(cancel);
    cancel->setGeometry(ok->x() + ok->width() + 3 * horzMargin, buttonTop, buttonWidth,
                        buttonHeight);

    // Moving the unique_ptr leaves the form object where it is, so Edit stays valid as long as the
    // form lives.
    Edit = edit;
    Form = std::move(form);
}

bool InputNumber(const std::string& Caption, const std::string& Prompt, double& Value,
                 int Precision, double Increment, double MinValue, double MaxValue)
{
    std::unique_ptr<TDialogForm> form;
    QLineEdit* edit = nullptr;
    BuildInputForm(Caption, Prompt, form, EditClassOf<TRealSpinEdit>(), edit);
    auto* spin = static_cast<TRealSpinEdit*>(edit);
    spin->setMaxLength(255);
    spin->SetValue(Value);           // not limited yet: both bounds are still 0
    spin->SetPrecision(Precision);
    spin->SetIncrement(Increment);
    spin->SetMinValue(MinValue);
    spin->SetMaxValue(MaxValue);
    spin->selectAll();
    if (form->exec() != mrOk)
        return false;
    // Enter can confirm without the edit losing focus, so the limits are applied once more here;
    // text that is no number yields MinValue.
    Value = double(spin->ClampValue(spin->Value()));
    return true;
}

} // namespace sld
