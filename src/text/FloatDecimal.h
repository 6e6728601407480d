#pragma once
// A float value as decimal digits, the form every float-to-text conversion
// starts from (the runtime's FloatToDecimal).

#include <string>

struct TFloatRec {
    enum TKind { fkNumber, fkInfinity, fkNaN };
    TKind Kind = fkNumber;
    bool Negative = false;
    // Value = 0.Digits x 10^Exponent; Digits has no trailing zeros and is
    // empty for zero (Exponent then 0).
    int Exponent = 0;
    std::string Digits;
};

// At most Precision (1..18) significant digits and at most Decimals digits
// after the decimal point, rounded half up on the value's 18-digit decimal
// form (Decimals is large for the formats that do not fix decimals).
TFloatRec FloatToDecimal(long double Value, int Precision, int Decimals);
