/*
 * Lays out and runs a message box whose size follows from its text, icon and button set.
 * BuildMessageForm measures first, sizes the form, then creates the controls; two tables, indexed
 * by dialog kind and button number, supply captions, icons and modal results. The show functions
 * build a form, add help data and a position, and return what exec gives. Button caption widths
 * are kept in a static array that later boxes reuse.
 */
#include "dialogs/MessageForm.h"

#include "dialogs/BitBtn.h"
#include "dialogs/HelpHook.h"
#include "dialogs/ModalResult.h"
#include "platform/system/MulDiv.h"
#include "dialogs/WordWrapLabel.h"
#include "platform/drawtext/DrawText.h"
#include "text/ResourceStrings.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <array>

namespace sld {
namespace {

struct TKindInfo {
    std::uint32_t CaptionId;               // 0: the application's title
    QStyle::StandardPixmap Icon;
    bool HasIcon;
};

// Indexed directly by TDialogKind, so the rows must keep the enum's order: dkWarning is row 0 and
// dkCustom row 4.
constexpr TKindInfo KindInfo[] = {
    {65370, QStyle::SP_MessageBoxWarning, true},
    {65371, QStyle::SP_MessageBoxCritical, true},
    {65372, QStyle::SP_MessageBoxInformation, true},
    {65373, QStyle::SP_MessageBoxQuestion, true},
    {0, QStyle::SP_MessageBoxInformation, false},
};

struct TButtonInfo {
    const char* Name;
    std::uint32_t CaptionId;
    TBitBtnKind Kind;
    int ModalResult;
};

// Row n belongs to button n of TDialogButton; reordering either one alone would give a button
// another's caption and result.
constexpr TButtonInfo ButtonInfo[DialogButtonCount] = {
    {"Yes", 65374, bkYes, mrYes},
    {"No", 65375, bkNo, mrNo},
    {"OK", 65344, bkOK, mrOk},
    {"Cancel", 65345, bkCancel, mrCancel},
    {"Abort", 65347, bkAbort, mrAbort},
    {"Retry", 65348, bkRetry, mrRetry},
    {"Ignore", 65349, bkIgnore, mrIgnore},
    {"All", 65350, bkAll, mrAll},
    {"NoToAll", 65351, bkCustom, mrNoToAll},
    {"YesToAll", 65352, bkCustom, mrYesToAll},
    {"Help", 65346, bkCustom, mrNone},
};

// Caption widths (+ 8) measured the first time a dialog holds the button.
std::array<int, DialogButtonCount>& ButtonWidths()
{
    // Starts zeroed, and 0 means not measured yet; the padding added to a measured width keeps an
    // entry from staying at 0.
    static std::array<int, DialogButtonCount> widths{};
    return widths;
}

QString Caption(std::uint32_t id)
{
    return QString::fromStdString(LoadResString(id));
}

constexpr int IconSize = 32;

} // namespace

TMessageForm::TMessageForm(QWidget* parent) : TDialogForm(parent)
{
    // The general system font stands in for the non-client metrics' message
    // font.
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

void TMessageForm::HelpClick()
{
    ShowHelpContext(HelpContext, HelpFile);
}

std::unique_ptr<TMessageForm> BuildMessageForm(const std::string& Msg, TDialogKind Kind,
                                               TDialogButtons Buttons)
{
    // A box opened from a stays-on-top window takes the same flag, since it could otherwise come
    // up hidden behind that window.
    auto form = std::make_unique<TMessageForm>();
    if (const QWidget* active = QApplication::activeWindow();
        active && (active->windowFlags() & Qt::WindowStaysOnTopHint))
        form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The Central European character set (238) selects nothing in Unicode
    // text; the Polish letters come from the UTF-8 captions as they are.
    form->setLayoutDirection(QApplication::layoutDirection());
    const QFont font = form->font();
    const TAverageCharSize avg = AverageCharSize(font);
    const int X = avg.X, Y = avg.Y;

    // With an average character of 6 by 13 the margins are 12 and 13, the spacings 15 and 16, and
    // a button is at least 75 wide and 26 high.
    const int horzMargin = MulDiv(8, X, 4);
    const int vertMargin = MulDiv(8, Y, 8);
    const int horzSpacing = MulDiv(10, X, 4);
    const int vertSpacing = MulDiv(10, Y, 8);
    const int buttonHeight = MulDiv(16, Y, 8);
    const int buttonSpacing = MulDiv(4, X, 4);
    int buttonWidth = MulDiv(50, X, 4);

    for (int b = 0; b < DialogButtonCount; ++b) {
        if (!Buttons.Contains(TDialogButton(b)))
            continue;
        int& cached = ButtonWidths()[b];
        if (cached == 0)
            cached = DrawTextCalc(font, Caption(ButtonInfo[b].CaptionId), 0,
                                  DT_CALCRECT | DT_SINGLELINE).width() + 8;
        // One width serves the whole row, so the widest caption decides it.
        buttonWidth = std::max(buttonWidth, cached);
    }

    const QString msg = QString::fromStdString(Msg);
    const QRect screen = ScreenRect();
    const QRect textRect = DrawTextCalc(font, msg, screen.width() / 2,
                                        DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    const TKindInfo& kind = KindInfo[Kind];
    int bandWidth = textRect.width();
    int bandHeight = textRect.height();
    if (kind.HasIcon) {
        bandWidth += horzSpacing + IconSize;
        bandHeight = std::max(bandHeight, IconSize);
    }
    const int count = Buttons.Count();
    // There is one gap fewer than there are buttons: three of 75 with gaps of 6 take 225 + 12 =
    // 237. An empty set takes 0 instead of a negative gap.
    const int groupWidth = count ? buttonWidth * count + buttonSpacing * (count - 1) : 0;
    const int clientWidth = std::max(bandWidth, groupWidth) + 2 * horzMargin;
    const int clientHeight = bandHeight + buttonHeight + vertSpacing + 2 * vertMargin;
    form->SetClientSize(clientWidth, clientHeight);
    // This position matters when a caller gives one coordinate alone: the other axis keeps the
    // centring set here.
    form->move(screen.x() + screen.width() / 2 - clientWidth / 2,
               screen.y() + screen.height() / 2 - clientHeight / 2);

    form->setWindowTitle(kind.CaptionId ? Caption(kind.CaptionId)
                                        : QApplication::applicationDisplayName());

    if (kind.HasIcon) {
        auto* image = new QLabel(form.get());
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(form->style()->standardIcon(kind.Icon, nullptr, form.get())
                             .pixmap(IconSize, IconSize));
        image->setGeometry(horzMargin, vertMargin, IconSize, IconSize);
    }

    auto* label = new TWordWrapLabel(form.get());
    label->setObjectName(QStringLiteral("Message"));
    label->setText(msg);
    int left = bandWidth - textRect.width() + horzMargin;
    if (form->layoutDirection() == Qt::RightToLeft) {
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        left = clientWidth - left - textRect.width();
    }
    label->setGeometry(left, vertMargin, textRect.width(), textRect.height());

    // With Yes and No alone, Enter takes Yes and Escape takes No; a lone OK gets both roles. If
    // the last fallback is not in the set either, no button in the loop below matches and the role
    // stays unassigned.
    const TDialogButton defaultButton =
        Buttons.Contains(dbOK) ? dbOK : Buttons.Contains(dbYes) ? dbYes : dbRetry;
    const TDialogButton cancelButton =
        Buttons.Contains(dbCancel) ? dbCancel : Buttons.Contains(dbNo) ? dbNo : dbOK;

    int x = (clientWidth - groupWidth) / 2;
    // A vertical margin remains below the row: a band of 32 puts the buttons at 32 + 13 + 16 = 61,
    // ending at 87 in a form 100 high.
    const int y = bandHeight + vertMargin + vertSpacing;
    for (int b = 0; b < DialogButtonCount; ++b) {
        if (!Buttons.Contains(TDialogButton(b)))
            continue;
        const TButtonInfo& info = ButtonInfo[b];
        auto* button =
            NewDialogButton(form.get(), info.Name, info.Kind, info.CaptionId, info.ModalResult);
        button->setDefault(b == defaultButton);
        if (b == cancelButton)
            form->SetCancelButton(button);
        button->setGeometry(x, y, buttonWidth, buttonHeight);
        // Help carries mrNone and calls HelpClick, which reads the help fields at click time, so
        // they may be filled in after building.
        if (b == dbHelp)
            QObject::connect(button, &QPushButton::clicked, form.get(), &TMessageForm::HelpClick);
        x += buttonWidth + buttonSpacing;
    }
    return form;
}

int ShowMessageDialog(const std::string& Msg, TDialogKind Kind, TDialogButtons Buttons,
                      std::int32_t HelpCtx)
{
    return ShowMessageDialogAt(Msg, Kind, Buttons, HelpCtx, -1, -1, std::string());
}

int ShowMessageDialogAt(const std::string& Msg, TDialogKind Kind, TDialogButtons Buttons,
                        std::int32_t HelpCtx, int X, int Y, const std::string& HelpFile)
{
    const std::unique_ptr<TMessageForm> form = BuildMessageForm(Msg, Kind, Buttons);
    form->HelpContext = HelpCtx;
    form->HelpFile = HelpFile;
    if (X >= 0)
        form->move(X, form->y());
    if (Y >= 0)
        form->move(form->x(), Y);
    // Centring on show would undo a coordinate given by the caller, so it is used when neither is
    // given. A negative value means not given, while 0 is a real edge.
    if (X < 0 && Y < 0)
        form->CenterOnShow = true;
    return form->exec();
}

} // namespace sld
