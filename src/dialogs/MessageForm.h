#pragma once
// The message box built at run time: an optional system icon, the message
// in a word-wrapping label and a centred row of buttons, all laid out in
// dialog units of the message font's average character size.

#include "dialogs/DialogForm.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace sld {

enum TDialogKind { dkWarning, dkError, dkInformation, dkConfirmation, dkCustom };

// In the order the buttons are laid out from left to right.
enum TDialogButton { dbYes, dbNo, dbOK, dbCancel, dbAbort, dbRetry, dbIgnore, dbAll, dbNoToAll,
                     dbYesToAll, dbHelp };
inline constexpr int DialogButtonCount = 11;

// A set of buttons, bit n for button n.
class TDialogButtons {
public:
    constexpr TDialogButtons() = default;
    constexpr TDialogButtons(std::initializer_list<TDialogButton> buttons)
    {
        for (TDialogButton b : buttons)
            FBits |= Bit(b);
    }
    constexpr bool Contains(TDialogButton b) const { return (FBits & Bit(b)) != 0; }
    constexpr std::uint32_t Bits() const { return FBits; }
    constexpr int Count() const { return std::popcount(FBits); }
    constexpr bool operator==(const TDialogButtons&) const = default;

private:
    static constexpr std::uint32_t Bit(TDialogButton b) { return 1u << unsigned(b); }
    std::uint32_t FBits = 0;
};

class TMessageForm : public TDialogForm {
    Q_OBJECT
public:
    // Creates the form without a form file and gives it the system's
    // message font.
    explicit TMessageForm(QWidget* parent = nullptr);

    std::int32_t HelpContext = 0;
    std::string HelpFile;

    // The help button's click: the application's help for HelpContext.
    void HelpClick();
};

// A new message form; the caller owns it. Msg is UTF-8.
std::unique_ptr<TMessageForm> BuildMessageForm(const std::string& Msg, TDialogKind Kind,
                                               TDialogButtons Buttons);

// Shows the message box modally, centred; returns the closing modal result.
int ShowMessageDialog(const std::string& Msg, TDialogKind Kind, TDialogButtons Buttons,
                      std::int32_t HelpCtx);

// As ShowMessageDialog; X >= 0 sets the left edge, Y >= 0 the top edge.
int ShowMessageDialogAt(const std::string& Msg, TDialogKind Kind, TDialogButtons Buttons,
                        std::int32_t HelpCtx, int X, int Y, const std::string& HelpFile);

} // namespace sld
