/*
 * Puts the number edit through key, mouse, input-method and focus events and compares its text,
 * its value and the beeps counted by the fixture. SpinEditTest shows an edit limited to 1..42
 * beside a plain line edit, so focus can really move between the two. Formatting, limiting and
 * default values need no window and use a bare edit. Typing is checked character by character,
 * while the number as a whole is read and limited later, on stepping or on leaving the field.
 */
#include "dialogs/RealSpinEdit.h"

#include "dialogs/SpinButton.h"
#include "dialogs/TimerSpeedButton.h"
#include "SpinFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QTest>

using namespace sld;

namespace {

// A spin edit for slide numbers 1..42, as the go-to-slide command sets it
// up, shown in a window of its own so it can take the focus.
class SpinEditTest : public dialogstest::BeepCounting {
protected:
    void SetUp() override
    {
        BeepCounting::SetUp();
        // The window owns both edits as children, so they are not deleted by hand.
        FWindow.setGeometry(0, 0, 300, 100);
        Edit = new TRealSpinEdit(&FWindow);
        Edit->setGeometry(10, 10, 150, Edit->height());
        Other = new QLineEdit(&FWindow);
        Other->setGeometry(10, 50, 100, 25);
        Edit->SetPrecision(0);
        Edit->SetIncrement(1);
        Edit->SetMinValue(1);
        Edit->SetMaxValue(42);
        FWindow.show();
        QApplication::setActiveWindow(&FWindow);
        // A window that is not active cannot give its children the focus. A failed ASSERT in SetUp
        // also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
        Edit->setFocus();
    }

    // Appends to the text. Taking the focus may select everything, and the first key would then
    // replace it, so the cursor goes to the end without a selection. An empty text just places the
    // cursor.
    void Type(const QString& text)
    {
        Edit->setFocus();
        Edit->end(false);
        QTest::keyClicks(Edit, text);
    }

    QWidget FWindow;
    TRealSpinEdit* Edit = nullptr;
    QLineEdit* Other = nullptr;
};

struct StepCase {
    const char* Name;
    const char* Start;
    Qt::Key Key;
    const char* Result;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.Name; }

class SpinEditStepTest : public SpinEditTest, public testing::WithParamInterface<StepCase> {};

TEST_P(SpinEditStepTest, KeyStepsWithinTheBounds)
{
    const StepCase& c = GetParam();
    Edit->setText(QString::fromLatin1(c.Start));
    QTest::keyClick(Edit, c.Key);
    EXPECT_EQ(Edit->text(), QString::fromLatin1(c.Result));
    EXPECT_EQ(Beeps, 0);
}

// Arrow keys step by the increment of 1 and the page keys by ten of them. Page Down on 5 would
// reach -5 and is held at 1. The letter x reads as the minimum, 1, and one step up makes 2.
// Meeting a bound is silent.
INSTANTIATE_TEST_SUITE_P(
    Keys, SpinEditStepTest,
    testing::Values(StepCase{"UpOn41", "41", Qt::Key_Up, "42"},
                    StepCase{"UpOn42StaysAtMaximum", "42", Qt::Key_Up, "42"},
                    StepCase{"DownOn7", "7", Qt::Key_Down, "6"},
                    StepCase{"DownOn1StaysAtMinimum", "1", Qt::Key_Down, "1"},
                    StepCase{"PageDownOn42StepsTen", "42", Qt::Key_PageDown, "32"},
                    StepCase{"PageDownOn5StopsAtMinimum", "5", Qt::Key_PageDown, "1"},
                    StepCase{"PageUpOn20StepsTen", "20", Qt::Key_PageUp, "30"},
                    StepCase{"UpOnTextThatIsNoNumber", "x", Qt::Key_Up, "2"}),
    [](const testing::TestParamInfo<StepCase>& i) { return std::string(i.param.Name); });

struct CharCase {
    const char* Name;
    char16_t Separator;
    const char* Typed;
    bool Accepted;
};
void PrintTo(const CharCase& c, std::ostream* os) { *os << c.Name; }

class SpinEditCharTest : public SpinEditTest, public testing::WithParamInterface<CharCase> {};

TEST_P(SpinEditCharTest, OnlyNumberCharactersAreTyped)
{
    const CharCase& c = GetParam();
    // The edit already exists at this point, so it has to look the separator up when a key
    // arrives, not keep the one it was made with.
    FormatSettings().DecimalSeparator = c.Separator;
    Edit->setText(QStringLiteral("1"));
    Type(QString::fromLatin1(c.Typed));
    EXPECT_EQ(Edit->text(), c.Accepted ? QStringLiteral("1") + QLatin1String(c.Typed) : QStringLiteral("1"));
    // A refused character beeps once and leaves the text as it was.
    EXPECT_EQ(Beeps, c.Accepted ? 0 : 1);
}

// The signs are accepted even after a digit, giving 1+ or 1-. The filter judges one character at a
// time and does not ask whether the whole is a number.
INSTANTIATE_TEST_SUITE_P(
    Characters, SpinEditCharTest,
    testing::Values(CharCase{"Digit", u'.', "7", true}, CharCase{"Plus", u'.', "+", true},
                    CharCase{"Minus", u'.', "-", true}, CharCase{"Letter", u'.', "a", false},
                    CharCase{"CapitalLetter", u'.', "Z", false}, CharCase{"Space", u'.', " ", false},
                    CharCase{"PointUnderPointLocale", u'.', ".", true},
                    CharCase{"CommaUnderPointLocale", u'.', ",", false},
                    CharCase{"CommaUnderCommaLocale", u',', ",", true},
                    CharCase{"PointUnderCommaLocale", u',', ".", false}),
    [](const testing::TestParamInfo<CharCase>& i) { return std::string(i.param.Name); });

TEST_F(SpinEditTest, InputMethodTextIsCheckedLikeTyping)
{
    Edit->setText(QStringLiteral("1"));
    Type(QString());
    // The 2 goes in and makes 12. The x is refused and accounts for the single beep, though
    // neither arrives as a key press.
    for (const char* commit : {"2", "x"}) {
        QInputMethodEvent event;
        event.setCommitString(QString::fromLatin1(commit));
        QCoreApplication::sendEvent(Edit, &event);
    }
    EXPECT_EQ(Edit->text(), QStringLiteral("12"));
    EXPECT_EQ(Beeps, 1);
}

TEST_F(SpinEditTest, BackspaceDeletesWhileTheEditorIsEnabled)
{
    Edit->setText(QStringLiteral("12"));
    Type(QString());
    QTest::keyClick(Edit, Qt::Key_Backspace);
    EXPECT_EQ(Edit->text(), QStringLiteral("1"));
    EXPECT_EQ(Beeps, 0);
}

TEST_F(SpinEditTest, DisabledEditorRefusesTypingButStillSteps)
{
    Edit->SetEditorEnabled(false);
    Edit->setText(QStringLiteral("12"));
    Type(QStringLiteral("3"));
    QTest::keyClick(Edit, Qt::Key_Backspace);
    EXPECT_EQ(Edit->text(), QStringLiteral("12"));
    // One beep for the 3 and one for Backspace. Stepping is not covered by EditorEnabled, so Up
    // still turns 12 into 13.
    EXPECT_EQ(Beeps, 2);
    QTest::keyClick(Edit, Qt::Key_Up);
    EXPECT_EQ(Edit->text(), QStringLiteral("13"));
}

TEST_F(SpinEditTest, PasteOnlyWhenEditable)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("5"));
    Edit->setText(QStringLiteral("1"));
    Type(QString());
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit->text(), QStringLiteral("15"));

    Edit->SetEditorEnabled(false);
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit->text(), QStringLiteral("15"));
    // With the whole text selected, a cut that got through would empty the field.
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Edit->text(), QStringLiteral("15"));

    // The editor is enabled again so that the read-only state alone has to stop the paste.
    Edit->SetEditorEnabled(true);
    Edit->setReadOnly(true);
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit->text(), QStringLiteral("15"));
}

// Read-only also refuses steps, which a disabled editor does not. The key and the direct call each
// beep once.
TEST_F(SpinEditTest, ReadOnlyStepBeepsAndKeepsTheValue)
{
    Edit->setText(QStringLiteral("7"));
    Edit->setReadOnly(true);
    QTest::keyClick(Edit, Qt::Key_Up);
    Edit->StepDown(nullptr);
    EXPECT_EQ(Edit->text(), QStringLiteral("7"));
    EXPECT_EQ(Beeps, 2);
}

// With no parent there is nowhere to post Enter, so the edit beeps and keeps its text.
TEST_F(SpinEditTest, EnterWithoutParentBeeps)
{
    TRealSpinEdit alone;
    alone.setText(QStringLiteral("3"));
    QTest::keyClick(&alone, Qt::Key_Return);
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(alone.text(), QStringLiteral("3"));
}

// Counts the Enter key events reaching a widget.
class EnterCounter : public QObject {
public:
    int Down = 0, Up = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
            ++Down;
        if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
            ++Up;
        // False lets the event go on to the window, so counting changes nothing.
        return false;
    }
};

TEST_F(SpinEditTest, EnterIsPostedToTheParent)
{
    EnterCounter counter;
    FWindow.installEventFilter(&counter);
    // Just the press is simulated, so the release counted below must have been posted by the edit
    // as well. A press that merely passed through to the parent would arrive at once and break the
    // check for 0.
    QTest::keyPress(Edit, Qt::Key_Return);
    EXPECT_EQ(counter.Down, 0);   // posted, not sent
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.Down, 1);
    EXPECT_EQ(counter.Up, 1);
    EXPECT_EQ(Beeps, 0);
}

TEST_F(SpinEditTest, LeavingClampsTheTypedValue)
{
    Edit->setText(QString());
    Type(QStringLiteral("99"));
    // The text may go past the maximum while it is being typed; the limit is applied when the
    // focus leaves.
    EXPECT_EQ(Edit->text(), QStringLiteral("99"));
    Other->setFocus();
    EXPECT_EQ(Edit->text(), QStringLiteral("42"));
}

TEST_F(SpinEditTest, EnteringSelectsAll)
{
    Other->setFocus();
    Edit->setText(QStringLiteral("17"));
    // Clears any selection first, so the one found later comes from entering the field.
    Edit->deselect();
    QTest::keyClick(Other, Qt::Key_Tab);
    ASSERT_TRUE(Edit->hasFocus());
    EXPECT_EQ(Edit->selectedText(), QStringLiteral("17"));
}

TEST_F(SpinEditTest, NotANumberReadsAsMinimum)
{
    // The text 1.2.3 consists of characters the filter accepts, yet it is no number. Like the
    // empty text, it reads as the minimum of 1 and not as 0.
    for (const char* text : {"", "abc", "1.2.3"}) {
        Edit->setText(QString::fromLatin1(text));
        EXPECT_EQ(Edit->Value(), 1.0L) << text;
    }
}

struct FormatCase {
    const char* Name;
    char16_t Separator;
    int Precision;
    long double Value;
    const char* Text;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.Name; }

class SpinEditFormatTest : public dialogstest::BeepCounting,
                           public testing::WithParamInterface<FormatCase> {};

TEST_P(SpinEditFormatTest, ValueShownWithPrecisionDecimals)
{
    const FormatCase& c = GetParam();
    FormatSettings().DecimalSeparator = c.Separator;
    TRealSpinEdit edit;   // both bounds 0: no limit
    edit.SetPrecision(c.Precision);
    edit.SetValue(c.Value);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.Text));
    // Read back through the same separator.
    EXPECT_NEAR(double(edit.Value()), QString::fromLatin1(c.Text).replace(u',', u'.').toDouble(), 1e-9);
}

// The last row is beyond the 32-bit integer range, so the value must not pass through an int on
// its way to the text.
INSTANTIATE_TEST_SUITE_P(
    Values, SpinEditFormatTest,
    testing::Values(FormatCase{"PrecisionZeroWhole", u'.', 0, 42, "42"},
                    FormatCase{"PrecisionZeroRounds", u'.', 0, 1.5L, "2"},
                    FormatCase{"PrecisionTwoPoint", u'.', 2, 1.5L, "1.50"},
                    FormatCase{"PrecisionTwoComma", u',', 2, 1.5L, "1,50"},
                    FormatCase{"DefaultPrecisionOne", u'.', 1, 0, "0.0"},
                    FormatCase{"UnlimitedBelowZero", u'.', 0, -1000000, "-1000000"},
                    FormatCase{"UnlimitedLarge", u'.', 0, 5e9L, "5000000000"}),
    [](const testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.Name); });

// Limiting with one bound non-zero: either bound alone switches limiting
// on, and the zero one then limits too.
struct ClampCase {
    const char* Name;
    long double MinValue;
    long double MaxValue;
    long double Value;   // written through SetValue
    const char* Text;    // what the edit then shows
};
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.Name; }

class SpinEditClampTest : public dialogstest::BeepCounting, public testing::WithParamInterface<ClampCase> {};

TEST_P(SpinEditClampTest, OneNonZeroBoundLimitsBothWays)
{
    const ClampCase& c = GetParam();
    TRealSpinEdit edit;
    edit.SetPrecision(0);
    edit.SetMinValue(c.MinValue);
    edit.SetMaxValue(c.MaxValue);
    // The bounds are in place before this call, which limits the value once. With bounds 5 and 0,
    // limiting a second time would turn the raised 5 into 0.
    edit.SetValue(c.Value);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.Text));
    EXPECT_EQ(double(edit.ClampValue(c.Value)), QString::fromLatin1(c.Text).toDouble());
}

// The minimum is tried first and settles the matter. With bounds 5 and 0, a 3 is below 5 and
// becomes 5, even though that exceeds the maximum; a 7 passes the minimum and is then lowered to
// 0.
INSTANTIATE_TEST_SUITE_P(
    Bounds, SpinEditClampTest,
    testing::Values(ClampCase{"OnlyMinimumRaisesALowerValue", 5, 0, 3, "5"},
                    // Above the maximum of 0, so held at 0.
                    ClampCase{"OnlyMinimumHoldsAHigherValueAtTheZeroMaximum", 5, 0, 7, "0"},
                    ClampCase{"OnlyMaximumLowersAHigherValue", 0, 10, 15, "10"},
                    ClampCase{"OnlyMaximumRaisesANegativeValueToTheZeroMinimum", 0, 10, -3, "0"},
                    ClampCase{"OnlyMaximumKeepsAValueInside", 0, 10, 4, "4"}),
    [](const testing::TestParamInfo<ClampCase>& i) { return std::string(i.param.Name); });

TEST(SpinEditDefaults, StartsAtZeroWithItsButton)
{
    TRealSpinEdit edit;
    // The starting text is a bare 0 although the precision is 1; setting the value 0 would show
    // 0.0.
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    EXPECT_EQ(edit.Precision(), 1);
    EXPECT_EQ(edit.Increment(), 1.0L);
    EXPECT_EQ(edit.MinValue(), 0.0L);
    EXPECT_EQ(edit.MaxValue(), 0.0L);
    EXPECT_TRUE(edit.EditorEnabled());
    EXPECT_EQ(edit.Button()->size(), QSize(15, edit.height() - 5));
    EXPECT_EQ(edit.Button()->FocusControl(), &edit);
}

TEST(SpinEditLayout, SmallestHeightAndButtonPlace)
{
    TRealSpinEdit edit;
    const int h = edit.fontMetrics().height();
    const int system = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).height();
    // A quarter of the smaller font height is added, then 6 pixels. If both heights are 16, the
    // result is 16 + 4 + 4 + 2 = 26.
    EXPECT_EQ(edit.MinHeight(), h + std::min(system, h) / 4 + 4 + 2);
    edit.resize(200, 5);
    // A hidden widget gets its resize event when it is shown, so the height of 5 is corrected from
    // here on.
    edit.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.height(), edit.MinHeight());
    edit.resize(200, 40);
    QCoreApplication::processEvents();
    // Inside the two-pixel border: (width - button width - 5, 0), height - 5.
    EXPECT_EQ(edit.Button()->geometry(), QRect(2 + 200 - 15 - 5, 2, 15, 40 - 5));
    // Keeps the text clear of the button, with 2 pixels to spare.
    EXPECT_EQ(edit.textMargins().right(), 15 + 2);
}

TEST_F(SpinEditTest, SpinButtonStepsOnceAndTakesTheFocusForTheEdit)
{
    // The focus starts elsewhere, so finding it in the edit later shows that the click moved it
    // there.
    Other->setFocus();
    Edit->setText(QStringLiteral("10"));
    TTimerSpeedButton* up = Edit->Button()->UpButton();
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(Edit->text(), QStringLiteral("11"));
    EXPECT_TRUE(Edit->hasFocus());
    QTest::mouseClick(Edit->Button()->DownButton(), Qt::LeftButton);
    QTest::mouseClick(Edit->Button()->DownButton(), Qt::LeftButton);
    EXPECT_EQ(Edit->text(), QStringLiteral("9"));
}

} // namespace
