/*
 * Breaks a float into sign, significant digits and decimal exponent. The value is printed once to
 * 18 digits, and all further rounding works on that text, so a decimal tie is judged by the
 * printed digits and not by the binary value. Every result that rounds to zero is the same default
 * record, without a sign.
 */
#include "text/FloatDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

TFloatRec FloatToDecimal(long double Value, int Precision, int Decimals)
{
    TFloatRec rec;
    if (std::isnan(Value)) {
        rec.Kind = TFloatRec::fkNaN;
        return rec;
    }
    rec.Negative = std::signbit(Value);
    if (std::isinf(Value)) {
        rec.Kind = TFloatRec::fkInfinity;
        return rec;
    }
    const long double magnitude = std::fabs(Value);
    if (magnitude == 0) {
        rec.Negative = false;
        return rec;
    }
    Precision = std::clamp(Precision, 1, 18);

    // The value's 18 significant digits, "d.ddd...e+xx", correctly rounded
    // and independent of the C locale.
    char text[64];
    const auto done = std::to_chars(text, text + sizeof text, magnitude,
                                    std::chars_format::scientific, 17);
    const std::string_view s(text, done.ptr - text);
    const std::size_t e = s.find('e');
    std::string digits;
    digits.reserve(18);
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] >= '0' && s[i] <= '9')
            digits.push_back(s[i]);
    // The printed form has one digit before the point and the record has none, hence the added
    // one: 1.5 prints exponent 0 and gets Exponent 1.
    int exponent = std::atoi(std::string(s.substr(e + 1)).c_str()) + 1;

    // Keep what precision and decimals allow, rounding half up on the digit
    // after the last one kept.
    const long long keep = std::min<long long>(Precision, static_cast<long long>(exponent) + Decimals);
    // The first digit lies beyond even the rounding position: 0.009 at one decimal has exponent
    // -2, so keep is -1 and the result is zero.
    if (keep < 0)
        return TFloatRec{};
    if (keep < static_cast<long long>(digits.size())) {
        // With keep at 0 the first digit alone decides: 0.05 at one decimal keeps nothing, rounds
        // up and becomes 0.1.
        const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9')
                digits[--i] = '0';
            // 99.96 at one decimal keeps "999", which turns to "000" and then "1000". It is cut
            // back to three digits and the exponent goes from 2 to 3, giving 100.
            if (i == 0) {
                // Carried out of the first digit (or nothing was kept).
                digits.insert(digits.begin(), '1');
                digits.resize(std::max<std::size_t>(1, digits.size() - 1));
                ++exponent;
            } else {
                ++digits[i - 1];
            }
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        return TFloatRec{};
    rec.Exponent = exponent;
    rec.Digits = std::move(digits);
    return rec;
}
