#pragma once
// The runtime's float-to-text and text-to-float conversions, with the
// separators of FormatSettings().

#include <string>
#include <string_view>

struct TFormatSettings;

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// As the runtime's FloatToStrF: Precision significant digits (at most 18),
// Digits decimals (fixed, number, currency) or exponent digits (general,
// exponent). The result is 8-bit (the separators as UTF-8).
std::string FloatToStrF(long double Value, TFloatFormat Format, int Precision, int Digits);

// As the runtime's TextToFloat: the decimal separator of FormatSettings(),
// optional sign, digits, exponent; surrounding blanks allowed. False when
// the text is not a number (also when it is empty).
bool TextToFloat(std::string_view Text, long double& Value);

// FloatToStrF's conversion as UTF-16 with the settings given; the wide
// formatter's float types use it.
std::u16string FloatToTextW(long double Value, TFloatFormat Format, int Precision, int Digits,
                            const TFormatSettings& Settings);
