/*
 * Checks the modal number dialog from the outside, then the form builder on its own. The dialog
 * tests queue an action with WhenModal before calling InputNumber, because that call blocks until
 * the dialog ends; the action types into the spin edit from inside the modal loop and finishes the
 * dialog. The test then compares the returned flag and the double passed by reference. The builder
 * tests run no modal loop: they work out the expected layout from the form's font and compare it
 * with the geometry of the widgets.
 */
#include "dialogs/InputNumber.h"

#include "dialogs/BitBtn.h"
#include "dialogs/ModalResult.h"
#include "platform/system/MulDiv.h"
#include "dialogs/RealSpinEdit.h"
#include "platform/drawtext/DrawText.h"
#include "ModalDriver.h"
#include "SpinFixture.h"

#include <QLabel>
#include <QScreen>

using namespace sld;
using dialogstest::WhenModal;

// Defined in MessageFormTest.cpp, so both files have to be linked into one test program. Inside
// the unnamed namespace this would declare a different function, one without a definition.
void PrintTo(const QRect& r, std::ostream* os);

namespace {

class InputNumberTest : public dialogstest::BeepCounting {};

TEST_F(InputNumberTest, ShowsTheValueSelectedAndTypingReplacesIt)
{
    QString shown, selected;
    bool focused = false;
    WhenModal([&](QDialog& d) {
        auto* edit = d.findChild<TRealSpinEdit*>();
        // Focus belongs to the active window, so hasFocus() could be read too early without this
        // wait. EXPECT lets the action carry on after a failure and still close the dialog.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        shown = edit->text();
        selected = edit->selectedText();
        focused = edit->hasFocus();
        // The selected 42 is replaced by this key. Appended instead, it would make 427, which the
        // maximum would bring back to 42, and the final check would fail.
        QTest::keyClicks(edit, QStringLiteral("7"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    double v = 42;
    EXPECT_TRUE(InputNumber("", "", v, 0, 1, 1, 42));
    EXPECT_EQ(shown, QStringLiteral("42"));
    EXPECT_EQ(selected, QStringLiteral("42"));
    EXPECT_TRUE(focused);
    EXPECT_EQ(v, 7);
}

enum TFinish { fEnter, fOK, fEscape, fCancel, fClose };

// Value is what the caller's variable holds afterwards, starting from 42. A dismissed dialog must
// leave that 42 alone although 7 was typed.
struct FinishCase {
    const char* Name;
    const char* Typed;   // replaces the selected text; "" clears it
    TFinish Finish;
    bool Result;
    double Value;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FinishCase.
void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.Name; }

// BeepCounting is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would add a second testing::Test base.
class InputNumberFinishTest : public dialogstest::BeepCounting,
                              public testing::WithParamInterface<FinishCase> {};

TEST_P(InputNumberFinishTest, ResultAndValue)
{
    const FinishCase& c = GetParam();
    WhenModal([c](QDialog& d) {
        auto* edit = d.findChild<TRealSpinEdit*>();
        // The text starts out selected, so one Delete empties it. Typing an empty string would
        // send no key at all and leave the 42.
        if (*c.Typed)
            QTest::keyClicks(edit, QString::fromLatin1(c.Typed));
        else
            QTest::keyClick(edit, Qt::Key_Delete);
        switch (c.Finish) {
        // The edit posts Return on to its parent form, where the default OK button takes it.
        case fEnter: QTest::keyClick(edit, Qt::Key_Return); break;
        case fOK: d.findChild<QPushButton*>(QStringLiteral("OK"))->click(); break;
        case fEscape: QTest::keyClick(edit, Qt::Key_Escape); break;
        case fCancel: d.findChild<QPushButton*>(QStringLiteral("Cancel"))->click(); break;
        case fClose: d.close(); break;
        }
    });
    double v = 42;
    EXPECT_EQ(InputNumber("", "", v, 0, 1, 1, 42), c.Result);
    EXPECT_EQ(v, c.Value);
    // Correcting a value is silent: 99 becomes 42 and 0 becomes 1 without a beep.
    EXPECT_EQ(Beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Finishes, InputNumberFinishTest,
    testing::Values(FinishCase{"AboveMaximumGivesMaximum", "99", fEnter, true, 42},
                    FinishCase{"ZeroGivesMinimum", "0", fEnter, true, 1},
                    FinishCase{"EmptyTextGivesMinimum", "", fOK, true, 1},
                    FinishCase{"OkButton", "12", fOK, true, 12},
                    FinishCase{"EscapeLeavesTheValue", "7", fEscape, false, 42},
                    FinishCase{"CancelLeavesTheValue", "7", fCancel, false, 42},
                    FinishCase{"ClosingLeavesTheValue", "7", fClose, false, 42}),
    [](const testing::TestParamInfo<FinishCase>& i) { return std::string(i.param.Name); });

// Bounds of 0 and 0 switch limiting off; they do not pin the value to 0.
TEST_F(InputNumberTest, BothBoundsZeroLimitNothing)
{
    WhenModal([](QDialog& d) {
        auto* edit = d.findChild<TRealSpinEdit*>();
        QTest::keyClicks(edit, QStringLiteral("-250"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    double v = 3;
    EXPECT_TRUE(InputNumber("", "", v, 0, 1, 0, 0));
    EXPECT_EQ(v, -250);
}

TEST_F(InputNumberTest, PrecisionAndDecimalSeparator)
{
    // Set before the form is built, because the starting value is already formatted with it: 1.5
    // with two decimals shows as 1,50. The same comma is then accepted in the typing and read back
    // as 2.25.
    FormatSettings().DecimalSeparator = u',';
    QString shown;
    WhenModal([&shown](QDialog& d) {
        auto* edit = d.findChild<TRealSpinEdit*>();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        shown = edit->text();
        QTest::keyClicks(edit, QStringLiteral("2,25"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    double v = 1.5;
    EXPECT_TRUE(InputNumber("", "", v, 2, 0.5, 0, 10));
    EXPECT_EQ(shown, QStringLiteral("1,50"));
    EXPECT_EQ(v, 2.25);
}

// Every position and size worked out from X and Y of the form's font.
TEST(BuildInputForm, FollowsTheDialogUnits)
{
    // The form owns the edit as its child, so the raw pointer is good only while this unique_ptr
    // holds the form.
    std::unique_ptr<TDialogForm> form;
    QLineEdit* edit = nullptr;
    const std::string prompt =
        "Numer slajdu, do którego przejść; to zdanie jest dość długie, aby je złamać na dwie linie "
        "albo więcej, bo połowa ekranu nie wystarczy na całą jego długość.";
    BuildInputForm("Idź do", prompt, form, EditClassOf<TRealSpinEdit>(), edit);
    ASSERT_NE(dynamic_cast<TRealSpinEdit*>(edit), nullptr);
    EXPECT_EQ(edit->parentWidget(), form.get());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Idź do"));

    const QFontMetrics fm(form->font());
    // X is the mean letter width, cut to a whole pixel. A horizontal unit is X / 4 and a vertical
    // one Y / 8, so with X = 8 the margin is 16 pixels and the smallest width 360.
    const int X = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                      "abcdefghijklmnopqrstuvwxyz")) / 52;
    const int Y = fm.height();
    const QRect text = DrawTextCalc(form->font(), QString::fromStdString(prompt),
                                    QGuiApplication::primaryScreen()->geometry().width() / 2,
                                    DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    ASSERT_GT(text.height(), fm.height());   // wrapped
    const int margin = MulDiv(8, X, 4);
    const int width = std::max(MulDiv(180, X, 4), text.width() + 2 * margin);
    const int height = MulDiv(56, Y, 8) + text.height();
    EXPECT_EQ(form->size(), QSize(width, height));

    auto* label = form->findChild<QLabel*>(QStringLiteral("Prompt"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(margin, MulDiv(8, Y, 8), width - 2 * margin, text.height()));
    // QRect::bottom() is the last row inside the label, hence the + 1. The gap of 4 is in pixels
    // and does not grow with the font.
    EXPECT_EQ(edit->geometry(), QRect(margin, label->geometry().bottom() + 1 + 4, width - 2 * margin,
                                      static_cast<TRealSpinEdit*>(edit)->height()));

    const int bw = MulDiv(50, X, 4), bh = MulDiv(16, Y, 8), top = height - MulDiv(22, Y, 8);
    auto* ok = form->findChild<TBitBtn*>(QStringLiteral("OK"));
    auto* cancel = form->findChild<TBitBtn*>(QStringLiteral("Cancel"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    // The two buttons stand three margins apart around the middle. With X = 8 and a width of 360,
    // OK starts at 180 - 100 - 24 = 56 and Cancel at 56 + 100 + 48 = 204.
    EXPECT_EQ(ok->geometry(), QRect(width / 2 - bw - (3 * margin) / 2, top, bw, bh));
    EXPECT_EQ(cancel->geometry(), QRect(ok->x() + bw + 3 * margin, top, bw, bh));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(ok->ModalResult, mrOk);
    EXPECT_EQ(cancel->ModalResult, mrCancel);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(form->CancelButton(), cancel);
}

TEST(BuildInputForm, SmallestWidthWithShortPrompt)
{
    std::unique_ptr<TDialogForm> form;
    QLineEdit* edit = nullptr;
    // With no prompt the label has no height, so the form keeps its base of 56 vertical units and
    // the edit moves up to 4 pixels below the top margin.
    BuildInputForm("", "", form, EditClassOf<QLineEdit>(), edit);
    const QFontMetrics fm(form->font());
    const int X = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                      "abcdefghijklmnopqrstuvwxyz")) / 52;
    EXPECT_EQ(form->width(), MulDiv(180, X, 4));
    EXPECT_EQ(form->height(), MulDiv(56, fm.height(), 8));
    EXPECT_EQ(edit->y(), MulDiv(8, fm.height(), 8) + 4);
}

} // namespace
