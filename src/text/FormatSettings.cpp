#include "text/FormatSettings.h"

#include "platform/codepage/CodePage.h"

#include <climits>
#include <clocale>
#include <locale.h>

namespace {

// The single character of a locale separator; a separator that is not one
// UTF-16 unit (or is empty) leaves the current setting alone.
void TakeSeparator(const char* text, char16_t& target)
{
    if (!text || !*text)
        return;
    const std::u16string wide = sld::FromAnsi(text);
    if (wide.size() == 1)
        target = wide[0];
}

// The positive pattern (0 "$1", 1 "1$", 2 "$ 1", 3 "1 $") from the C
// locale's precedes and separated-by-space flags.
int PositivePattern(char precedes, char separated)
{
    const bool before = precedes == 1;
    const bool space = separated == 1 || separated == 2;
    return before ? (space ? 2 : 0) : (space ? 3 : 1);
}

// The negative pattern (0..15 of the runtime) from the C locale's flags and
// sign position (0 parentheses, 1 sign before all, 2 after all, 3 sign
// right before the symbol, 4 right after it).
int NegativePattern(char precedes, char separated, char signPos)
{
    const bool before = precedes == 1;
    const bool space = separated == 1 || separated == 2;
    if (before) {
        switch (signPos) {
        case 0: return space ? 14 : 0;  // ($ 1) / ($1)
        case 2: return space ? 11 : 3;  // $ 1- / $1-
        case 4: return space ? 12 : 2;  // $ -1 / $-1
        default: return space ? 9 : 1;  // -$ 1 / -$1
        }
    }
    switch (signPos) {
    case 0: return space ? 15 : 4;      // (1 $) / (1$)
    case 2: return space ? 10 : 7;      // 1 $- / 1$-
    case 3: return space ? 13 : 6;      // 1- $ / 1-$
    default: return space ? 8 : 5;      // -1 $ / -1$
    }
}

TFormatSettings ReadLocale()
{
    // The environment's numeric and monetary categories, read through a
    // locale object of their own so the process's C locale, which number
    // parsing elsewhere relies on, is left as it is.
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return TFormatSettings{};
    const locale_t old = uselocale(loc);
    const TFormatSettings s = FormatSettingsFromLconv(*localeconv());
    uselocale(old);
    freelocale(loc);
    return s;
}

} // namespace

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings = ReadLocale();
    return settings;
}

void LoadFormatSettingsFromLocale()
{
    FormatSettings() = ReadLocale();
}

TFormatSettings FormatSettingsFromLconv(const std::lconv& lc)
{
    TFormatSettings s;
    TakeSeparator(lc.decimal_point, s.DecimalSeparator);
    TakeSeparator(lc.thousands_sep, s.ThousandSeparator);
    if (lc.currency_symbol && *lc.currency_symbol) {
        s.CurrencyString = sld::FromAnsi(lc.currency_symbol);
        s.CurrencyFormat = PositivePattern(lc.p_cs_precedes, lc.p_sep_by_space);
        s.NegCurrFormat = NegativePattern(lc.n_cs_precedes, lc.n_sep_by_space, lc.n_sign_posn);
    }
    if (lc.frac_digits != CHAR_MAX && lc.frac_digits >= 0)
        s.CurrencyDecimals = lc.frac_digits;
    return s;
}
