// Float conversions under two sets of locale settings: the plain defaults and
// a Polish set (decimal comma, no-break space between thousands, "zł" after
// the amount).

#include "text/FloatConvert.h"
#include "text/FormatSettings.h"
#include "text/WideFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// Starts from the default settings and replaces the separators and the currency fields, so any
// other field keeps its default.
TFormatSettings PolishSettings()
{
    TFormatSettings s;
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'\u00A0';
    s.CurrencyString = u"z\u0142";
    s.CurrencyFormat = 3;   // "1 zł"
    s.NegCurrFormat = 8;    // "-1 zł"
    s.CurrencyDecimals = 2;
    return s;
}

// FormatSettings() gives access to settings shared by the whole process, and the tests below
// overwrite them. The fixture copies them before each test and puts them back afterwards, even
// when an assertion fails, so no test depends on the one before it.
class FloatConvert : public testing::Test {
protected:
    void SetUp() override { saved = FormatSettings(); }
    void TearDown() override { FormatSettings() = saved; }
    TFormatSettings saved;
};

// One conversion with its expected text under both settings. The name goes into the failure trace,
// so it should tell the rows apart.
struct FloatCase {
    const char* name;
    std::u16string format;
    long double value;
    std::u16string plain;   // with the default settings
    std::u16string polish;  // with PolishSettings()
};

TEST_F(FloatConvert, FormatTypesUnderTwoLocales)
{
    // The precision means something different for each type. For %e it counts all significant
    // digits, so %.3e of -0.0012345 gives -1.23E-003; for %f, %n and %m it counts decimals. %g
    // turns to scientific form when the integer digits exceed the precision: 12345 at three digits
    // gives 1.23E004. Halves round away from zero on the decimal digits, so 0.125 gives 0.13 and
    // 2.5 gives 3, where rounding to even would give 0.12 and 2. A value that rounds to zero loses
    // its minus sign.
    const FloatCase cases[] = {
        {"g_fixed_trailing_zeros_gone", u"%g", 1234.5L, u"1234.5", u"1234,5"},
        {"g_whole_number_no_separator", u"%g", 42.0L, u"42", u"42"},
        {"g_fifteen_digits", u"%g", 1.0L / 3, u"0.333333333333333", u"0,333333333333333"},
        {"g_small_still_fixed", u"%g", 0.00001L, u"0.00001", u"0,00001"},
        {"g_below_threshold_scientific", u"%g", 0.0000012L, u"1.2E-006", u"1,2E-006"},
        {"g_integer_digits_over_precision", u"%.3g", 12345.0L, u"1.23E004", u"1,23E004"},
        {"g_zero", u"%g", 0.0L, u"0", u"0"},
        {"e_default_fifteen_digits", u"%e", 1234.5L, u"1.23450000000000E+003", u"1,23450000000000E+003"},
        {"e_precision_rounds", u"%.3e", -0.0012345L, u"-1.23E-003", u"-1,23E-003"},
        {"e_zero", u"%.2e", 0.0L, u"0.0E+000", u"0,0E+000"},
        {"f_default_two_decimals", u"%f", 1234.5L, u"1234.50", u"1234,50"},
        {"f_half_up_on_decimal_digits", u"%.2f", 0.125L, u"0.13", u"0,13"},
        {"f_rounds_up_into_integer", u"%.0f", 2.5L, u"3", u"3"},
        {"f_precision_above_18_is_two", u"%.19f", 1.0L, u"1.00", u"1,00"},
        {"f_beyond_18_digits_scientific", u"%f", 1e19L, u"1E19", u"1E19"},
        // Eighteen digits are the limit on both sides: an 18-digit whole
        // number stays fixed with every digit, 18 decimals are all written.
        {"f_eighteen_integer_digits_still_fixed", u"%f", 123456789012345678.0L, u"123456789012345678.00",
         u"123456789012345678,00"},
        {"f_precision_18_gives_18_decimals", u"%.18f", 0.125L, u"0.125000000000000000", u"0,125000000000000000"},
        {"g_precision_18_gives_18_digits", u"%.18g", 1.0L / 3, u"0.333333333333333333", u"0,333333333333333333"},
        {"g_precision_above_18_is_fifteen", u"%.19g", 1.0L / 3, u"0.333333333333333", u"0,333333333333333"},
        {"f_negative_rounding_to_zero", u"%.1f", -0.01L, u"0.0", u"0,0"},
        {"n_thousands", u"%n", 1234567.891L, u"1,234,567.89", u"1\u00A0234\u00A0567,89"},
        {"n_negative_under_thousand", u"%.1n", -999.94L, u"-999.9", u"-999,9"},
        {"n_eighteen_integer_digits", u"%n", 123456789012345678.0L, u"123,456,789,012,345,678.00",
         u"123\u00A0456\u00A0789\u00A0012\u00A0345\u00A0678,00"},
        {"m_positive", u"%m", 1234.5L, u"$1,234.50", u"1\u00A0234,50 z\u0142"},
        {"m_negative", u"%m", -5.0L, u"($5.00)", u"-5,00 z\u0142"},
        {"m_precision_decimals", u"%.0m", 7.4L, u"$7", u"7 z\u0142"},
        {"m_eighteen_integer_digits", u"%.0m", 123456789012345678.0L, u"$123,456,789,012,345,678",
         u"123\u00A0456\u00A0789\u00A0012\u00A0345\u00A0678 z\u0142"},
    };
    for (const bool polish : {false, true}) {
        // The settings must be in place before the call, because the formatter takes its
        // separators and currency from them and not from an argument. The defaults are assigned
        // afresh too, so the plain pass does not depend on what the process had set.
        FormatSettings() = polish ? PolishSettings() : TFormatSettings{};
        for (const FloatCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (polish ? " (Polish)" : " (plain)"));
            const TVarRec args[] = {c.value};
            EXPECT_EQ(WideFmtStr(c.format, args), polish ? c.polish : c.plain);
        }
    }
}

TEST_F(FloatConvert, CurrencyDecimalsOfTheLocale)
{
    TFormatSettings s = PolishSettings();
    s.CurrencyDecimals = 3;
    FormatSettings() = s;
    // The currency argument counts ten-thousandths, so 12345 is 1.2345. %m without a precision
    // takes the decimals from the settings, here three, and the final 5 rounds up to 1,235. An
    // explicit precision wins over the settings, as %.0m shows in the table above.
    const TVarRec args[] = {TCurrency{12345}};  // 1.2345
    EXPECT_EQ(WideFmtStr(u"%m", args), u"1,235 z\u0142");
}

TEST_F(FloatConvert, FloatToStrFAsTheSpinEditUsesIt)
{
    struct Row { const char* name; long double value; int decimals; std::string plain, polish; };
    // The 10 passed below limits the significant digits, and decimals sets how many places are
    // written. 123456.789012345 is first rounded to 123456.7890 and then filled with zeros to six
    // places. 12345678901 has eleven integer digits, one more than the limit, so it switches to
    // scientific form and its trailing zero is dropped: 1.23456789E10.
    const Row rows[] = {
        {"whole_numbers", 42.0L, 0, "42", "42"},
        {"two_decimals", 1.5L, 2, "1.50", "1,50"},
        {"ten_significant_digits_then_zeros", 123456.789012345L, 6, "123456.789000", "123456,789000"},
        {"negative", -3.25L, 1, "-3.3", "-3,3"},
        {"over_ten_integer_digits", 12345678901.0L, 0, "1.23456789E10", "1,23456789E10"},
    };
    for (const bool polish : {false, true}) {
        FormatSettings() = polish ? PolishSettings() : TFormatSettings{};
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (polish ? " (Polish)" : " (plain)"));
            EXPECT_EQ(FloatToStrF(r.value, ffFixed, 10, r.decimals), polish ? r.polish : r.plain);
        }
    }
    // The 8-bit result carries the separators as UTF-8.
    FormatSettings() = PolishSettings();
    // ffNumber adds the thousands separator, and U+00A0 takes the two bytes C2 A0. The literal is
    // split because a hex escape would otherwise swallow the digits 234 that follow it.
    EXPECT_EQ(FloatToStrF(1234.5L, ffNumber, 18, 1), "1\xC2\xA0" "234,5");
}

TEST_F(FloatConvert, TextToFloat)
{
    struct Row { const char* name; const char* text; bool ok; long double value; };
    // Blanks around the number are accepted and digits may be absent on one side of the separator,
    // but not on both. Any leftover character fails the whole text, so 12a does not yield 12. The
    // last row is well formed but too large for the type, and that counts as a failure as well.
    const Row plainRows[] = {
        {"integer", "42", true, 42},
        {"decimals", "1.5", true, 1.5L},
        {"blanks_and_sign", "  -2.25 ", true, -2.25L},
        {"plus_sign", "+7", true, 7},
        {"exponent", "1.5e3", true, 1500},
        {"leading_separator", ".5", true, 0.5L},
        {"trailing_separator", "3.", true, 3},
        {"empty", "", false, 0},
        {"blank", "   ", false, 0},
        {"separator_alone", ".", false, 0},
        {"letters", "12a", false, 0},
        {"comma_not_separator", "1,5", false, 0},
        {"exponent_without_digits", "1e", false, 0},
        {"overflow", "1e99999", false, 0},
    };
    FormatSettings() = TFormatSettings{};
    for (const Row& r : plainRows) {
        SCOPED_TRACE(r.name);
        // No row expects -1, so finding it afterwards shows that a failed conversion left the
        // variable alone.
        long double v = -1;
        EXPECT_EQ(TextToFloat(r.text, v), r.ok);
        EXPECT_EQ(v, r.ok ? r.value : -1.0L);  // unchanged on failure
    }
    // The separator of the settings replaces the dot and does not merely add to it: with the comma
    // in force, 1.5 is refused.
    FormatSettings() = PolishSettings();
    long double v = 0;
    EXPECT_TRUE(TextToFloat("1,5", v));
    EXPECT_EQ(v, 1.5L);
    EXPECT_FALSE(TextToFloat("1.5", v));
}

TEST(FormatSettingsFromLocale, PolishConventions)
{
    // A C locale's conventions as pl_PL.UTF-8 gives them.
    std::lconv lc{};
    // The string members of lconv are plain char pointers, so the texts sit in writable local
    // arrays that must live until the conversion is done. The no-break space and the ł take two
    // bytes each here and have to come out as one UTF-16 unit.
    char decimal[] = ",", thousands[] = "\xC2\xA0", currency[] = "z\xC5\x82", empty[] = "";
    lc.decimal_point = decimal;
    lc.thousands_sep = thousands;
    lc.currency_symbol = currency;
    lc.grouping = lc.int_curr_symbol = lc.mon_decimal_point = lc.mon_thousands_sep = empty;
    lc.mon_grouping = lc.positive_sign = lc.negative_sign = empty;
    lc.frac_digits = 2;
    lc.p_cs_precedes = 0;   // symbol after the amount
    lc.p_sep_by_space = 1;  // separated by a space
    lc.n_cs_precedes = 0;
    lc.n_sep_by_space = 1;
    lc.n_sign_posn = 1;     // sign before everything
    const TFormatSettings s = FormatSettingsFromLconv(lc);
    EXPECT_EQ(s.DecimalSeparator, u',');
    EXPECT_EQ(s.ThousandSeparator, u'\u00A0');
    EXPECT_EQ(s.CurrencyString, u"z\u0142");
    // A symbol after the amount with a space between gives 3, the "1 zł" form. For negative
    // amounts the same placement with the sign in front gives 8, the "-1 zł" form.
    EXPECT_EQ(s.CurrencyFormat, 3);
    EXPECT_EQ(s.NegCurrFormat, 8);
    EXPECT_EQ(s.CurrencyDecimals, 2);

    // The C locale leaves out the thousands separator and the currency:
    // the defaults stay.
    std::lconv c{};
    char point[] = ".";
    c.decimal_point = point;
    c.thousands_sep = c.currency_symbol = empty;
    // CHAR_MAX is how lconv marks a number the locale does not provide. It must not be taken as a
    // count of decimals, so the default of 2 is expected below.
    c.frac_digits = CHAR_MAX;
    const TFormatSettings d = FormatSettingsFromLconv(c);
    EXPECT_EQ(d.DecimalSeparator, u'.');
    EXPECT_EQ(d.ThousandSeparator, u',');
    EXPECT_EQ(d.CurrencyString, u"$");
    EXPECT_EQ(d.CurrencyDecimals, 2);
}

} // namespace
