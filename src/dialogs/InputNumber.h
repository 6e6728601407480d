#pragma once
// The number-input dialog: a prompt, an edit of a given class, OK and
// Cancel; InputNumber asks for a value in a TRealSpinEdit.

#include "dialogs/DialogForm.h"

#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>

namespace sld {

// Makes the dialog's edit, with the form as owner and parent.
using TEditClass = std::function<QLineEdit*(QWidget* Owner)>;

template <class TEdit>
TEditClass EditClassOf()
{
    return [](QWidget* owner) -> QLineEdit* { return new TEdit(owner); };
}

// Builds the dialog (UTF-8 Caption and Prompt); Form is the caller's, Edit
// belongs to it.
void BuildInputForm(const std::string& Caption, const std::string& Prompt,
                    std::unique_ptr<TDialogForm>& Form, const TEditClass& EditClass,
                    QLineEdit*& Edit);

// True when the user confirmed with OK; Value then holds the number, within
// MinValue..MaxValue unless both are 0. Otherwise Value is left as it was.
bool InputNumber(const std::string& Caption, const std::string& Prompt, double& Value,
                 int Precision, double Increment, double MinValue, double MaxValue);

} // namespace sld
