/*
 * Turns floating-point values into text in five styles and parses text back into values.
 * FloatToTextW settles NaN and infinity, clamps the precision and picks one of three layout
 * functions. Each of these takes its rounded digits from FloatToDecimal and only places digits,
 * zeros, separators and signs. FloatToStrF runs the same path with the shared FormatSettings() and
 * an 8-bit result. TextToFloat works the other way: it rebuilds the text in a fixed form and
 * leaves the arithmetic to std::from_chars.
 */
#include "text/FloatConvert.h"

#include "platform/codepage/CodePage.h"
#include "text/FloatDecimal.h"
#include "text/FormatSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Far more decimals than any value has, for the formats that do not fix them.
constexpr int kAllDecimals = 9999;

// minDigits only pads and never cuts: exponent 5 with three digits and plusSign gives "E+005",
// while 120 with two digits stays "E120".
void AppendExponent(std::u16string& out, int exponent, int minDigits, bool plusSign)
{
    out += u'E';
    if (exponent < 0)
        out += u'-';
    else if (plusSign)
        out += u'+';
    std::string digits = std::to_string(std::abs(exponent));
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    out.append(digits.begin(), digits.end());
}

// Positions outside the stored digits read as zero. The layouts rely on this for trailing zeros,
// which the record drops, for zeros between the point and the first digit, and for the value zero,
// which has no digits.
char16_t DigitAt(const TFloatRec& rec, int index)
{
    return index >= 0 && index < static_cast<int>(rec.Digits.size()) ? char16_t(rec.Digits[index]) : u'0';
}

// The general form's scientific layout: the digits as they are (no
// trailing zeros), "E", a minus sign only for a negative exponent.
std::u16string GeneralScientific(const TFloatRec& rec, int expDigits, const TFormatSettings& s)
{
    std::u16string out;
    if (rec.Negative)
        out += u'-';
    out += DigitAt(rec, 0);
    if (rec.Digits.size() > 1) {
        out += s.DecimalSeparator;
        out.append(rec.Digits.begin() + 1, rec.Digits.end());
    }
    // The record puts the point before the first digit and this layout puts it after, so the
    // exponent is one less: 1500 is "15" with Exponent 4 and comes out as "1.5E3".
    AppendExponent(out, rec.Digits.empty() ? 0 : rec.Exponent - 1, expDigits, false);
    return out;
}

std::u16string FormatGeneral(long double value, int precision, int expDigits, const TFormatSettings& s)
{
    const TFloatRec rec = FloatToDecimal(value, precision, kAllDecimals);
    // Zero has to leave here, since the branch for small values would write "0" and a separator
    // with nothing behind it.
    if (rec.Digits.empty())
        return u"0";
    // Scientific when the integer digits exceed the precision or the value
    // is below 0.00001 (0.1E-4).
    if (rec.Exponent > precision || rec.Exponent < -4)
        return GeneralScientific(rec, expDigits, s);
    std::u16string out;
    if (rec.Negative)
        out += u'-';
    const int n = static_cast<int>(rec.Digits.size());
    // 0.00012 is "12" with Exponent -3: three zeros follow the separator, then the digits.
    if (rec.Exponent <= 0) {
        out += u'0';
        out += s.DecimalSeparator;
        out.append(static_cast<std::size_t>(-rec.Exponent), u'0');
        out.append(rec.Digits.begin(), rec.Digits.end());
        return out;
    }
    // The integer part can be longer than the stored digits: 1200 is "12" with Exponent 4, and
    // DigitAt supplies the last two zeros.
    for (int i = 0; i < rec.Exponent; ++i)
        out += DigitAt(rec, i);
    if (n > rec.Exponent) {
        out += s.DecimalSeparator;
        out.append(rec.Digits.begin() + rec.Exponent, rec.Digits.end());
    }
    return out;
}

std::u16string FormatExponent(long double value, int precision, int expDigits, const TFormatSettings& s)
{
    const TFloatRec rec = FloatToDecimal(value, precision, kAllDecimals);
    std::u16string out;
    if (rec.Negative)
        out += u'-';
    out += DigitAt(rec, 0);
    // The precision counts the digit before the separator, and trailing zeros are kept, unlike in
    // the general form: 1500 at precision 4 with three exponent digits gives "1.500E+003".
    if (precision > 1) {
        out += s.DecimalSeparator;
        for (int i = 1; i < precision; ++i)
            out += DigitAt(rec, i);
    }
    AppendExponent(out, rec.Digits.empty() ? 0 : rec.Exponent - 1, expDigits, true);
    return out;
}

// The amount without sign: integer part (grouped when asked), then the
// decimals, filled with zeros past the kept digits.
std::u16string Amount(const TFloatRec& rec, int decimals, bool grouped, const TFormatSettings& s)
{
    // Zero has no digits and exponent 0.
    std::u16string out;
    if (rec.Exponent <= 0) {
        out += u'0';
    } else {
        for (int i = 0; i < rec.Exponent; ++i) {
            // A separator goes in where the number of integer digits still to come is a multiple
            // of three: for 1234567 that is before index 1 and index 4. The test i > 0 keeps it
            // from leading the number, and a zero ThousandSeparator turns grouping off.
            if (grouped && i > 0 && (rec.Exponent - i) % 3 == 0 && s.ThousandSeparator != 0)
                out += s.ThousandSeparator;
            out += DigitAt(rec, i);
        }
    }
    if (decimals > 0) {
        out += s.DecimalSeparator;
        // The index may start below zero: 0.05 is "5" with Exponent -1, so two decimals read
        // indexes -1 and 0 and give "05".
        for (int j = 0; j < decimals; ++j)
            out += DigitAt(rec, rec.Exponent + j);
    }
    return out;
}

// The amount comes in without a sign, so the minus or the parentheses come from the pattern alone.
// A pattern number outside the listed cases falls back to pattern 0, symbol first, with
// parentheses when negative.
std::u16string Currency(const std::u16string& amount, bool negative, const TFormatSettings& s)
{
    const std::u16string& c = s.CurrencyString;
    if (!negative) {
        switch (s.CurrencyFormat) {
        case 1: return amount + c;
        case 2: return c + u' ' + amount;
        case 3: return amount + u' ' + c;
        default: return c + amount;
        }
    }
    switch (s.NegCurrFormat) {
    case 1: return u'-' + c + amount;
    case 2: return c + u'-' + amount;
    case 3: return c + amount + u'-';
    case 4: return u'(' + amount + c + u')';
    case 5: return u'-' + amount + c;
    case 6: return amount + u'-' + c;
    case 7: return amount + c + u'-';
    case 8: return u'-' + amount + u' ' + c;
    case 9: return u'-' + c + u' ' + amount;
    case 10: return amount + u' ' + c + u'-';
    case 11: return c + u' ' + amount + u'-';
    case 12: return c + u' ' + u'-' + amount;
    case 13: return amount + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + amount + u')';
    case 15: return u'(' + amount + u' ' + c + u')';
    default: return u'(' + c + amount + u')';
    }
}

// Fixed, number and currency: Digits decimals; scientific (the general
// form's layout) once the integer digits exceed the precision.
std::u16string FormatFixedStyle(long double value, TFloatFormat format, int precision, int decimals,
                                const TFormatSettings& s)
{
    decimals = std::clamp(decimals, 0, 18);
    const TFloatRec rec = FloatToDecimal(value, precision, decimals);
    // 12345 at precision 3 with two decimals has Exponent 5 and becomes "1.23E04". The decimals
    // serve as the minimum exponent digits here, and neither grouping nor the currency symbol is
    // applied.
    if (rec.Exponent > precision)
        return GeneralScientific(rec, std::min(decimals, 4), s);
    const std::u16string amount = Amount(rec, decimals, format != ffFixed, s);
    if (format == ffCurrency)
        return Currency(amount, rec.Negative, s);
    // The sign is that of the rounded record: -0.001 at two decimals rounds to zero, whose record
    // is not negative, and gives "0.00".
    return rec.Negative ? u'-' + amount : amount;
}

} // namespace

std::u16string FloatToTextW(long double Value, TFloatFormat Format, int Precision, int Digits,
                            const TFormatSettings& Settings)
{
    // The layout functions do not look at the record's Kind, so a NaN or an infinity that got past
    // these two tests would be written as zero.
    if (std::isnan(Value))
        return u"NAN";
    if (std::isinf(Value))
        return Value < 0 ? u"-INF" : u"INF";
    Precision = std::clamp(Precision, 1, 18);
    switch (Format) {
    case ffGeneral:
        return FormatGeneral(Value, Precision, std::clamp(Digits, 0, 4), Settings);
    case ffExponent:
        return FormatExponent(Value, Precision, std::clamp(Digits, 0, 4), Settings);
    default:
        return FormatFixedStyle(Value, Format, Precision, Digits, Settings);
    }
}

std::string FloatToStrF(long double Value, TFloatFormat Format, int Precision, int Digits)
{
    return sld::ToAnsi(FloatToTextW(Value, Format, Precision, Digits, FormatSettings()));
}

bool TextToFloat(std::string_view Text, long double& Value)
{
    // The text is scanned byte by byte, so the separator is converted to the same 8-bit form,
    // where it may take more than one byte.
    const std::string separator = sld::ToAnsi(std::u16string(1, FormatSettings().DecimalSeparator));
    std::size_t i = 0;
    const std::size_t n = Text.size();
    auto isDigit = [&](std::size_t k) { return k < n && Text[k] >= '0' && Text[k] <= '9'; };
    while (i < n && Text[i] == ' ')
        ++i;
    // Rebuilt in the C form for the locale-independent parser.
    std::string plain;
    // A plus sign is consumed but not copied, because std::from_chars does not accept a leading
    // one.
    if (i < n && (Text[i] == '+' || Text[i] == '-')) {
        if (Text[i] == '-')
            plain += '-';
        ++i;
    }
    bool anyDigit = false;
    while (isDigit(i)) {
        plain += Text[i++];
        anyDigit = true;
    }
    if (Text.substr(i, separator.size()) == separator) {
        i += separator.size();
        plain += '.';
        while (isDigit(i)) {
            plain += Text[i++];
            anyDigit = true;
        }
    }
    // Digits on one side of the separator are enough, so with a point as separator ".5" and "5."
    // pass while "." alone does not.
    if (!anyDigit)
        return false;
    if (i < n && (Text[i] == 'E' || Text[i] == 'e')) {
        plain += 'e';
        ++i;
        if (i < n && (Text[i] == '+' || Text[i] == '-'))
            plain += Text[i++];
        if (!isDigit(i))
            return false;
        while (isDigit(i))
            plain += Text[i++];
    }
    while (i < n && Text[i] == ' ')
        ++i;
    // Whatever was not consumed makes the text invalid. Thousand separators fall under this too:
    // "1,234" is refused when the decimal separator is a point.
    if (i != n)
        return false;
    long double v = 0;
    const char* end = plain.data() + plain.size();
    const auto res = std::from_chars(plain.data(), end, v);
    // A number out of range for long double is refused through the error code. Value is assigned
    // only after this test, so on failure the caller's variable is unchanged.
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(v))
        return false;
    Value = v;
    return true;
}
