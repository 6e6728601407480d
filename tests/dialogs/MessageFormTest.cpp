/*
 * Checks message dialogs in two ways. Layout, captions, default buttons and window flags are read
 * from a form made by BuildMessageForm without running it. Results, help and placement need a
 * running dialog, so those tests queue an action with WhenModal first and then call
 * ShowMessageDialog or ShowMessageDialogAt, which blocks until the action closes the form.
 * Expected layout is computed here from the form's font and the primary screen, so the numbers
 * follow the machine's settings. The help hook and the application title are global, and the tests
 * that change them put them back.
 */
#include "dialogs/MessageForm.h"

#include "dialogs/BitBtn.h"
#include "dialogs/HelpHook.h"
#include "dialogs/ModalResult.h"
#include "platform/system/MulDiv.h"
#include "platform/drawtext/DrawText.h"
#include "ModalDriver.h"

#include <QFontDatabase>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

using namespace sld;
using dialogstest::KeyTarget;
using dialogstest::WhenModal;

// Qt's types live in the global namespace, and that is where argument-dependent lookup searches
// for their printers. The unnamed namespace below would hide this one from the other test file
// that declares it.
void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }

namespace {

// Indexed by TDialogButton, so the order must follow that enum and there must be DialogButtonCount
// entries. These are the object names that findChild looks for.
const char* const ButtonNames[] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore",
                                   "All", "NoToAll", "YesToAll", "Help"};
// Runs parallel to ButtonNames. The & marks the shortcut letter: it is part of the button's text
// but takes no width on screen.
const char* const ButtonCaptions[] = {"&Tak", "&Nie", "OK", "Anuluj", "Z&aniechaj", "&Powtórz",
                                      "&Ignoruj", "&Wszystkie", "N&ie dla Wszystkich",
                                      "Tak dla &Wszystkich", "&Pomoc"};

struct GeometryCase {
    const char* Name;
    TDialogKind Kind;
    TDialogButtons Buttons;
    const char* Message;
};
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.Name; }

class MessageGeometryTest : public testing::TestWithParam<GeometryCase> {};

// Every quantity worked out here from X and Y of the form's font, as the
// dialog units define them, and compared with what the form holds.
TEST_P(MessageGeometryTest, FollowsTheDialogUnits)
{
    const GeometryCase& c = GetParam();
    const auto form = BuildMessageForm(c.Message, c.Kind, c.Buttons);
    const QFont font = form->font();
    // The sizes below are measured in the form's own font and would agree with themselves in any
    // font; this check ties them to the system's general font.
    EXPECT_EQ(font, QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const QFontMetrics fm(font);
    const int X = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                      "abcdefghijklmnopqrstuvwxyz")) / 52;
    const int Y = fm.height();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // DT_CALCRECT measures without drawing. The wrap limit is half the screen, and the rectangle
    // returned can be narrower than that, so its width is the one to use from here on.
    const QRect text = DrawTextCalc(font, QString::fromUtf8(c.Message), screen.width() / 2,
                                    DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    const bool icon = c.Kind != dkCustom;
    // The buttons share one width: 50 horizontal units, or the widest caption in the set plus 8
    // pixels if that is more. With X = 8 the floor is 100, and a caption of 110 pixels gives 118
    // to the whole row.
    int buttonWidth = MulDiv(50, X, 4);
    int count = 0;
    for (int b = 0; b < DialogButtonCount; ++b)
        if (c.Buttons.Contains(TDialogButton(b))) {
            ++count;
            buttonWidth = std::max(buttonWidth, fm.horizontalAdvance(QString::fromUtf8(
                                                    ButtonCaptions[b]).remove(u'&')) + 8);
        }
    // The icon takes 32 pixels and a gap of 10 units. With X = 8 and text 200 wide, the band is
    // 200 + 20 + 32 = 252.
    const int bandWidth = text.width() + (icon ? MulDiv(10, X, 4) + 32 : 0);
    const int bandHeight = icon ? std::max(text.height(), 32) : text.height();
    // Without buttons the formula would subtract one gap and turn negative, so that case is 0
    // outright.
    const int group = count ? buttonWidth * count + MulDiv(4, X, 4) * (count - 1) : 0;
    const int clientWidth = std::max(bandWidth, group) + 2 * MulDiv(8, X, 4);
    // From the top: margin 8, the band, gap 10, button 16, margin 8, in vertical units. With Y =
    // 16 that is 84 pixels plus the band. The button row and its gap are counted even when the set
    // is empty.
    const int clientHeight = bandHeight + MulDiv(16, Y, 8) + MulDiv(10, Y, 8) + 2 * MulDiv(8, Y, 8);

    EXPECT_EQ(form->size(), QSize(clientWidth, clientHeight));
    // Each half is cut to a whole pixel on its own. On a screen 1280 wide, a form of 301 lands at
    // 640 - 150 = 490, while halving the difference would give 489.
    EXPECT_EQ(form->pos(), QPoint(screen.width() / 2 - clientWidth / 2,
                                  screen.height() / 2 - clientHeight / 2));
    auto* image = form->findChild<QLabel*>(QStringLiteral("Image"));
    ASSERT_EQ(image != nullptr, icon);
    if (icon) {
        EXPECT_EQ(image->geometry(), QRect(MulDiv(8, X, 4), MulDiv(8, Y, 8), 32, 32));
        EXPECT_EQ(image->pixmap().size(), QSize(32, 32));
    }
    auto* message = form->findChild<QLabel*>(QStringLiteral("Message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QString::fromUtf8(c.Message));
    // The text fills the right end of the band. In the example above it starts at 252 - 200 + 16 =
    // 68; without an icon the difference is 0 and it starts at the margin.
    EXPECT_EQ(message->geometry(),
              QRect(bandWidth - text.width() + MulDiv(8, X, 4), MulDiv(8, Y, 8), text.width(),
                    text.height()));

    // The row is centred as a group and runs in enum order, whatever order the set was written in.
    int x = (clientWidth - group) / 2;
    const int y = bandHeight + MulDiv(8, Y, 8) + MulDiv(10, Y, 8);
    int seen = 0;
    for (int b = 0; b < DialogButtonCount; ++b) {
        auto* button = form->findChild<TBitBtn*>(QLatin1String(ButtonNames[b]));
        // Works in both directions: a button in the set must exist, and one outside it must not.
        ASSERT_EQ(button != nullptr, c.Buttons.Contains(TDialogButton(b))) << ButtonNames[b];
        if (!button)
            continue;
        ++seen;
        EXPECT_EQ(button->geometry(), QRect(x, y, buttonWidth, MulDiv(16, Y, 8))) << ButtonNames[b];
        EXPECT_EQ(button->text(), QString::fromUtf8(ButtonCaptions[b]));
        x += buttonWidth + MulDiv(4, X, 4);
    }
    EXPECT_EQ(seen, count);
}

// The rows use five different kinds and vary what shapes the form: a short line, a message long
// enough to wrap, an explicit line break with a tab, wide captions, and an empty button set.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, MessageGeometryTest,
    testing::Values(
        GeometryCase{"ErrorWithOK", dkError, {dbOK}, "Nie można otworzyć prezentacji."},
        GeometryCase{"CustomWithoutButtons", dkCustom, {}, "Bez przycisków"},
        GeometryCase{"ConfirmationWrapsAtHalfTheScreen", dkConfirmation, {dbYes, dbNo, dbCancel},
                     "Czy na pewno zakończyć pokaz? To zdanie jest tak długie, że nie mieści się "
                     "w połowie szerokości ekranu i musi zostać złamane między słowami, raz albo "
                     "kilka razy, zanim dobiegnie końca."},
        GeometryCase{"WideCaptionsWidenAllButtons", dkWarning, {dbNoToAll, dbYesToAll, dbHelp},
                     "Ostrzeżenie"},
        GeometryCase{"LineBreaksAndTabs", dkInformation, {dbAbort, dbRetry, dbIgnore, dbAll},
                     "Pierwsza linia\nDruga\tz tabulatorem"}),
    [](const testing::TestParamInfo<GeometryCase>& i) { return std::string(i.param.Name); });

// Default and Cancel hold object names, not captions.
struct FlagsCase {
    const char* Name;
    TDialogButtons Buttons;
    const char* Default;
    const char* Cancel;   // "" when Escape has no button
};
void PrintTo(const FlagsCase& c, std::ostream* os) { *os << c.Name; }

class DefaultCancelTest : public testing::TestWithParam<FlagsCase> {};

TEST_P(DefaultCancelTest, ChosenByTheButtonSet)
{
    const FlagsCase& c = GetParam();
    const auto form = BuildMessageForm("?", dkConfirmation, c.Buttons);
    // Collecting the names makes the test fail on two default buttons as well as on none.
    QStringList defaults;
    for (TBitBtn* b : form->findChildren<TBitBtn*>())
        if (b->isDefault())
            defaults << b->objectName();
    EXPECT_EQ(defaults, QStringList{QString::fromLatin1(c.Default)});
    EXPECT_EQ(form->CancelButton() ? form->CancelButton()->objectName() : QString(),
              QString::fromLatin1(c.Cancel));
}

// Escape goes to Cancel where there is one, otherwise to No, and to OK when it stands alone.
// Abort, Retry and Ignore offer no such way out, and there the default is Retry, not the first
// button.
INSTANTIATE_TEST_SUITE_P(
    Sets, DefaultCancelTest,
    testing::Values(FlagsCase{"OkOnly", {dbOK}, "OK", "OK"},
                    FlagsCase{"OkCancel", {dbOK, dbCancel}, "OK", "Cancel"},
                    FlagsCase{"YesNoCancel", {dbYes, dbNo, dbCancel}, "Yes", "Cancel"},
                    FlagsCase{"YesNo", {dbYes, dbNo}, "Yes", "No"},
                    FlagsCase{"AbortRetryIgnore", {dbAbort, dbRetry, dbIgnore}, "Retry", ""}),
    [](const testing::TestParamInfo<FlagsCase>& i) { return std::string(i.param.Name); });

enum TAction { aEnter, aEscape, aClose, aClick };

struct ResultCase {
    const char* Name;
    TDialogButtons Buttons;
    TAction Action;
    const char* Button;   // for aClick
    int Result;
};
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.Name; }

class ModalResultTest : public testing::TestWithParam<ResultCase> {};

TEST_P(ModalResultTest, ClosingButtonsResult)
{
    const ResultCase& c = GetParam();
    WhenModal([c](QDialog& d) {
        switch (c.Action) {
        // Keys go to the widget with the focus, as real typing would, so the form's own routing to
        // the default or cancel button is part of what is tested.
        case aEnter: QTest::keyClick(KeyTarget(d), Qt::Key_Return); break;
        case aEscape: QTest::keyClick(KeyTarget(d), Qt::Key_Escape); break;
        case aClose: d.close(); break;
        case aClick: d.findChild<QPushButton*>(QLatin1String(c.Button))->click(); break;
        }
    });
    EXPECT_EQ(ShowMessageDialog("Pytanie", dkConfirmation, c.Buttons, 0), c.Result);
}

// Escape and closing the window are different things. With Yes and No, Escape presses No and gives
// mrNo, while closing gives mrCancel although the form has no such button.
INSTANTIATE_TEST_SUITE_P(
    Actions, ModalResultTest,
    testing::Values(ResultCase{"EnterOnOk", {dbOK}, aEnter, "", mrOk},
                    ResultCase{"EscapeOnOkOnly", {dbOK}, aEscape, "", mrOk},
                    ResultCase{"EnterPressesYes", {dbYes, dbNo, dbCancel}, aEnter, "", mrYes},
                    ResultCase{"EscapePressesCancel", {dbYes, dbNo, dbCancel}, aEscape, "", mrCancel},
                    ResultCase{"EscapePressesNo", {dbYes, dbNo}, aEscape, "", mrNo},
                    ResultCase{"EnterPressesRetry", {dbAbort, dbRetry, dbIgnore}, aEnter, "", mrRetry},
                    ResultCase{"ClosingIsCancel", {dbYes, dbNo}, aClose, "", mrCancel},
                    ResultCase{"Abort", {dbAbort, dbRetry, dbIgnore}, aClick, "Abort", mrAbort},
                    ResultCase{"Ignore", {dbAbort, dbRetry, dbIgnore}, aClick, "Ignore", mrIgnore},
                    ResultCase{"All", {dbAll, dbNoToAll, dbYesToAll}, aClick, "All", mrAll},
                    ResultCase{"NoToAll", {dbAll, dbNoToAll, dbYesToAll}, aClick, "NoToAll", mrNoToAll},
                    ResultCase{"YesToAll", {dbAll, dbNoToAll, dbYesToAll}, aClick, "YesToAll",
                               mrYesToAll}),
    [](const testing::TestParamInfo<ResultCase>& i) { return std::string(i.param.Name); });

TEST(MessageDialog, EscapeWithoutCancelButtonKeepsItOpen)
{
    bool stillOpen = false;
    WhenModal([&stillOpen](QDialog& d) {
        QTest::keyClick(KeyTarget(d), Qt::Key_Escape);
        // Lets a close that was only posted take effect before visibility is read; otherwise the
        // form could look open by mere timing.
        QCoreApplication::processEvents();
        stillOpen = d.isVisible();
        // Ends the modal loop. Without it the form would wait for the driver's timer and return
        // -1.
        d.findChild<QPushButton*>(QStringLiteral("Ignore"))->click();
    });
    EXPECT_EQ(ShowMessageDialog("?", dkWarning, {dbAbort, dbRetry, dbIgnore}, 0), mrIgnore);
    EXPECT_TRUE(stillOpen);
}

TEST(MessageDialog, HelpAsksTheHookAndStaysOpen)
{
    std::vector<std::pair<int, std::string>> asked;
    // The hook refers to a local vector, so it must not outlive this test.
    SetHelpHook([&asked](std::int32_t ctx, const std::string& file) { asked.emplace_back(ctx, file); });
    bool stillOpen = false;
    WhenModal([&stillOpen](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("Help"))->click();
        QCoreApplication::processEvents();
        stillOpen = d.isVisible();
        d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
    EXPECT_EQ(ShowMessageDialogAt("?", dkInformation, {dbOK, dbHelp}, 77, -1, -1, "demo.hlp"), mrOk);
    // Comes before the ASSERT below, which leaves the test when it fails and would otherwise leave
    // the hook pointing at a destroyed vector.
    SetHelpHook({});
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(77, std::string("demo.hlp")));
}

// Relies on no hook being set, which is why the test above takes its own away. Help must not end
// the dialog here either.
TEST(MessageDialog, HelpWithoutHookDoesNothing)
{
    bool stillOpen = false;
    WhenModal([&stillOpen](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("Help"))->click();
        QCoreApplication::processEvents();
        stillOpen = d.isVisible();
        d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
    EXPECT_EQ(ShowMessageDialog("?", dkInformation, {dbOK, dbHelp}, 5), mrOk);
    EXPECT_TRUE(stillOpen);
}

struct CaptionCase {
    const char* Name;
    TDialogKind Kind;
    const char* Caption;   // nullptr: the application's title
};
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.Name; }

class CaptionTest : public testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTest, KindGivesCaption)
{
    const CaptionCase& c = GetParam();
    const QString saved = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Demo"));
    const auto form = BuildMessageForm("x", c.Kind, {dbOK});
    // Restored before the comparison. The custom form must still say Demo, so the title has to be
    // taken while the form is being built.
    QGuiApplication::setApplicationDisplayName(saved);
    EXPECT_EQ(form->windowTitle(), c.Caption ? QString::fromUtf8(c.Caption) : QStringLiteral("Demo"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CaptionTest,
                         testing::Values(CaptionCase{"Warning", dkWarning, "Ostrzeżenie"},
                                         CaptionCase{"Error", dkError, "Błąd"},
                                         CaptionCase{"Information", dkInformation, "Informacja"},
                                         CaptionCase{"Confirmation", dkConfirmation, "Potwierdzenie"},
                                         CaptionCase{"CustomIsTheApplicationTitle", dkCustom,
                                                     nullptr}),
                         [](const testing::TestParamInfo<CaptionCase>& i) {
                             return std::string(i.param.Name);
                         });

TEST(MessageDialog, OnlyTheGivenEdgeIsPlaced)
{
    QPoint placed;
    QSize size;
    // Position and size are read while the dialog is running, since the call itself hands back no
    // form. The size is needed because the expected top edge depends on it.
    WhenModal([&](QDialog& d) {
        placed = d.pos();
        size = d.size();
        d.done(0);
    });
    // The 10 fixes the left edge, and the -1 leaves the top to be centred as usual.
    ShowMessageDialogAt("x", dkError, {dbOK}, 0, 10, -1, "");
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(placed, QPoint(10, screen.height() / 2 - size.height() / 2));
}

TEST(MessageDialog, StaysOnTopWhenTheActiveWindowDoes)
{
    for (const bool onTop : {true, false}) {
        QWidget active;
        // Set before show(), because changing window flags hides a widget that is already visible.
        active.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        active.setGeometry(0, 0, 200, 100);
        active.show();
        active.activateWindow();
        QApplication::setActiveWindow(&active);
        // The form takes the hint from the active window. If this one did not become active, the
        // check below would say nothing about it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&active));
        EXPECT_EQ(bool(BuildMessageForm("x", dkError, {dbOK})->windowFlags() &
                       Qt::WindowStaysOnTopHint),
                  onTop);
    }
}

// The first list must have icons and the second must not.
TEST(MessageDialog, ButtonsCarryTheGlyphOfTheirKind)
{
    const auto form = BuildMessageForm("x", dkConfirmation, {dbYes, dbNo, dbOK, dbNoToAll, dbHelp});
    for (const char* name : {"Yes", "No", "OK"})
        EXPECT_FALSE(form->findChild<QPushButton*>(QLatin1String(name))->icon().isNull()) << name;
    for (const char* name : {"NoToAll", "Help"})
        EXPECT_TRUE(form->findChild<QPushButton*>(QLatin1String(name))->icon().isNull()) << name;
}

} // namespace
