#pragma once
// The runtime's locale settings: separators and currency format, read once
// from the process locale at start; tests set them explicitly.

#include <clocale>
#include <string>

struct TFormatSettings {
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';
    std::u16string CurrencyString = u"$";
    int CurrencyFormat = 0;     // positive pattern 0..3
    int NegCurrFormat = 0;      // negative pattern 0..15
    int CurrencyDecimals = 2;
};

// The process-wide settings (taken from the locale on first use).
TFormatSettings& FormatSettings();
// Reads LC_NUMERIC and LC_MONETARY of the process locale into FormatSettings().
void LoadFormatSettingsFromLocale();
// The settings a C locale's conventions give (separators of one UTF-16 unit,
// currency symbol, positive and negative patterns, currency decimals);
// what the conventions leave out keeps the defaults.
TFormatSettings FormatSettingsFromLconv(const std::lconv& Conv);
