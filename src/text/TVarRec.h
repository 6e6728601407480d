#pragma once
// One tagged argument of the wide formatter: a kind tag and its value. The
// kinds keep the runtime's tag order 0..16. Values are held by the record
// (strings are copied), except the C strings, which stay pointers as the
// runtime passes them: they must outlive the call.

#include <cstdint>
#include <string>

enum TVarKind : std::uint8_t {
    vtInteger,      // 0  32-bit integer
    vtBoolean,      // 1
    vtChar,         // 2  8-bit character
    vtExtended,     // 3  80-bit float (long double)
    vtString,       // 4  short 8-bit string, at most 255 characters
    vtPointer,      // 5
    vtPChar,        // 6  8-bit C string
    vtObject,       // 7
    vtClass,        // 8
    vtWideChar,     // 9
    vtPWideChar,    // 10 wide C string
    vtAnsiString,   // 11 8-bit string
    vtCurrency,     // 12 64-bit fixed point, 4 decimals
    vtVariant,      // 13
    vtInterface,    // 14
    vtWideString,   // 15
    vtInt64,        // 16
};

// Stand-ins for the runtime's kinds that have no C++ counterpart.
struct TShortString {
    // Cut to 255 characters, as the length byte allows.
    explicit TShortString(std::string text) : Text(std::move(text))
    {
        if (Text.size() > 255)
            Text.resize(255);
    }
    std::string Text;
};
struct TObjectRef { const void* Instance = nullptr; };
struct TClassRef { const void* Class = nullptr; };
struct TInterfaceRef { const void* Instance = nullptr; };
// Ten-thousandths: TCurrency{12345} is 1.2345.
struct TCurrency { std::int64_t Value = 0; };
// A variant as the formatter sees it: empty, null, or a value with the text
// the runtime converts it to.
struct TVariant {
    enum TState { vsEmpty, vsNull, vsValue };
    TState State = vsEmpty;
    std::u16string Text;
};

struct TVarRec {
    TVarRec(std::int32_t v) : VType(vtInteger), VInteger(v) {}
    TVarRec(bool v) : VType(vtBoolean), VInteger(v) {}
    TVarRec(char v) : VType(vtChar), VInteger(static_cast<unsigned char>(v)) {}
    TVarRec(long double v) : VType(vtExtended), VExtended(v) {}
    // Convenience for double literals, which would otherwise be ambiguous.
    TVarRec(double v) : VType(vtExtended), VExtended(v) {}
    TVarRec(TShortString v) : VType(vtString), VAnsi(std::move(v.Text)) {}
    TVarRec(void* v) : VType(vtPointer), VPointer(v) {}
    TVarRec(const char* v) : VType(vtPChar), VPointer(v) {}
    TVarRec(TObjectRef v) : VType(vtObject), VPointer(v.Instance) {}
    TVarRec(TClassRef v) : VType(vtClass), VPointer(v.Class) {}
    TVarRec(char16_t v) : VType(vtWideChar), VInteger(v) {}
    TVarRec(const char16_t* v) : VType(vtPWideChar), VPointer(v) {}
    TVarRec(std::string v) : VType(vtAnsiString), VAnsi(std::move(v)) {}
    TVarRec(TCurrency v) : VType(vtCurrency), VInt64(v.Value) {}
    TVarRec(TVariant v) : VType(vtVariant), VWide(std::move(v.Text)), VVariantState(v.State) {}
    TVarRec(TInterfaceRef v) : VType(vtInterface), VPointer(v.Instance) {}
    TVarRec(std::u16string v) : VType(vtWideString), VWide(std::move(v)) {}
    TVarRec(std::int64_t v) : VType(vtInt64), VInt64(v) {}

    TVarKind VType;
    std::int32_t VInteger = 0;          // integer, boolean, char, wide char
    std::int64_t VInt64 = 0;            // 64-bit integer, currency
    long double VExtended = 0;
    const void* VPointer = nullptr;     // pointer, C strings, object, class, interface
    std::string VAnsi;                  // short string, 8-bit string
    std::u16string VWide;               // wide string, variant text
    TVariant::TState VVariantState = TVariant::vsEmpty;
};
