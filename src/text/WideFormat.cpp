/*
 * Expands a wide format string with tagged arguments. WideFormatBuf scans the format, reads each
 * specifier's index, width and precision, and asks ArgumentText for the text, which checks the
 * type letter against the argument's kind and hands numbers to IntegerText or FloatText. It writes
 * into a buffer of fixed size and stops when that is full, so WideFmtStr calls it again with
 * larger buffers until the result fits. FormatError reports a bad specifier by formatting a
 * resource message through the same functions.
 */
#include "text/WideFormat.h"

#include "platform/codepage/CodePage.h"
#include "text/FloatConvert.h"
#include "text/FormatSettings.h"
#include "text/ResourceStrings.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Negative, so that it stays distinct from an explicit precision of 0.
constexpr int kNoPrecision = -1;

// Integers as 8-bit digits: D signed, U unsigned, X upper-case hexadecimal,
// zero-padded to the precision when it is at most 16; the minus sign is
// not counted.
std::u16string IntegerText(std::int64_t value, bool is64, char16_t type, int precision)
{
    std::uint64_t magnitude;
    bool negative = false;
    if (type == u'D') {
        negative = value < 0;
        // Negated as unsigned because the lowest 64-bit value has no positive counterpart in the
        // signed type.
        magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    } else {
        // The width matters for negative values: -1 in hexadecimal gives eight Fs from a 32-bit
        // argument and sixteen from a 64-bit one.
        magnitude = is64 ? static_cast<std::uint64_t>(value)
                         : static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    }
    const unsigned base = type == u'X' ? 16 : 10;
    std::u16string digits;
    // The body runs at least once, so zero gives "0" and not an empty text.
    do {
        digits.insert(digits.begin(), u"0123456789ABCDEF"[magnitude % base]);
        magnitude /= base;
    } while (magnitude != 0);
    // -5 at precision 3 becomes "-005". A precision above 16 is ignored, not lowered to 16.
    if (precision != kNoPrecision && precision <= 16 && static_cast<int>(digits.size()) < precision)
        digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), u'0');
    return negative ? u'-' + digits : digits;
}

std::u16string FloatText(const TVarRec& arg, char16_t type, int precision)
{
    const long double value = arg.VType == vtCurrency ? static_cast<long double>(arg.VInt64) / 10000.0L
                                                      : arg.VExtended;
    // The formatter writes "???" for huge extended values, never for
    // currency, which cannot be that large.
    if (arg.VType == vtExtended && !std::isnan(value) && value >= 1e300L)
        return u"???";
    const TFormatSettings& s = FormatSettings();
    // A precision above 18 counts as not given, so F with precision 20 falls back to two decimals.
    // For G and E the precision means significant digits; for F, N and M it means decimals.
    const bool given = precision != kNoPrecision && precision <= 18;
    switch (type) {
    case u'G': return FloatToTextW(value, ffGeneral, given ? precision : 15, 3, s);
    case u'E': return FloatToTextW(value, ffExponent, given ? precision : 15, 3, s);
    case u'F': return FloatToTextW(value, ffFixed, 18, given ? precision : 2, s);
    case u'N': return FloatToTextW(value, ffNumber, 18, given ? precision : 2, s);
    default:   return FloatToTextW(value, ffCurrency, 18, given ? precision : s.CurrencyDecimals, s);
    }
}

std::u16string CutTo(std::u16string text, int precision)
{
    if (precision != kNoPrecision && static_cast<std::size_t>(precision) < text.size())
        text.resize(static_cast<std::size_t>(precision));
    return text;
}

// The argument's text for the type letter, or false when the pairing is
// not allowed.
bool ArgumentText(const TVarRec& arg, char16_t type, int precision, std::u16string& out)
{
    // Numbers and pointers are settled here with their own type letters. Every other kind falls
    // through to the second switch, which accepts S alone.
    switch (arg.VType) {
    case vtInteger:
    case vtInt64:
        if (type != u'D' && type != u'U' && type != u'X')
            return false;
        out = IntegerText(arg.VType == vtInt64 ? arg.VInt64 : arg.VInteger, arg.VType == vtInt64, type,
                          precision);
        return true;
    case vtExtended:
    case vtCurrency:
        if (type != u'G' && type != u'E' && type != u'F' && type != u'N' && type != u'M')
            return false;
        out = FloatText(arg, type, precision);
        return true;
    case vtPointer:
        if (type != u'P')
            return false;
        // Eight digits at least: the address of a 32-bit process exactly;
        // a wider address keeps all its digits rather than being cut.
        out = IntegerText(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(arg.VPointer)), true,
                          u'X', 8);
        return true;
    default:
        break;
    }
    if (type != u'S')
        return false;
    switch (arg.VType) {
    case vtChar:
        // The byte becomes the code unit of the same value, without the code page conversion that
        // the 8-bit strings go through.
        out = CutTo(std::u16string(1, static_cast<char16_t>(arg.VInteger & 0xFF)), precision);
        return true;
    case vtString:
    case vtAnsiString:
        // The cut comes after the conversion, so the precision counts UTF-16 units and not bytes.
        out = CutTo(sld::FromAnsi(arg.VAnsi), precision);
        return true;
    case vtPChar:
        out = CutTo(arg.VPointer ? sld::FromAnsi(static_cast<const char*>(arg.VPointer)) : u"", precision);
        return true;
    case vtPWideChar: {
        // Scanned for the terminator over at most the precision.
        const auto* p = static_cast<const char16_t*>(arg.VPointer);
        // The precision is tested before the unit is read, so a text without a terminator may be
        // passed if it holds at least that many units. A null pointer gives an empty text.
        std::size_t n = 0;
        if (p)
            while ((precision == kNoPrecision || n < static_cast<std::size_t>(precision)) && p[n] != 0)
                ++n;
        out.assign(p ? p : u"", n);
        return true;
    }
    case vtWideString:
        out = CutTo(arg.VWide, precision);
        return true;
    case vtVariant:
        out = arg.VVariantState == TVariant::vsValue ? CutTo(arg.VWide, precision) : std::u16string();
        return true;
    default:
        // Boolean, object, class, wide character, interface: never accepted.
        return false;
    }
}

} // namespace

// The message is itself a format with the specifier, cut to 30 units, as its one argument. The
// resource text must therefore ask for nothing but that string, or formatting it would end up here
// again.
[[noreturn]] void FormatError(std::uint32_t ResId, const char16_t* Format, std::uint32_t FmtLen)
{
    const std::u16string specifier(Format, std::min<std::uint32_t>(FmtLen, 30));
    const TVarRec args[] = {specifier};
    throw EConvertError(sld::ToAnsi(WideFmtStr(LoadWideResString(ResId), args)));
}

// A specifier is "%", an optional index and colon, "-", width, "." with precision, and a type
// letter. The result is the number of units written, with no terminator added. When the buffer
// fills up, the rest of the format is neither expanded nor checked.
std::uint32_t WideFormatBuf(char16_t* Buffer, std::uint32_t BufLen, const char16_t* Format,
                            std::uint32_t FmtLen, std::span<const TVarRec> Args)
{
    std::uint32_t room = BufLen;
    std::uint32_t out = 0;
    std::uint32_t f = 0;
    std::int64_t argIndex = 0;
    const auto argCount = static_cast<std::int64_t>(Args.size());

    // A run of digits (saturating) or "*"; false when the format ends
    // before the character after it.
    auto readNumber = [&](int& value) {
        value = 0;
        if (f < FmtLen && Format[f] == u'*') {
            // A "*" uses up one argument even if that is not a 32-bit integer, in which case it
            // counts as 0. With no argument left it also gives 0, and the index stays put.
            if (argIndex >= 0 && argIndex < argCount) {
                const TVarRec& a = Args[static_cast<std::size_t>(argIndex)];
                value = a.VType == vtInteger ? a.VInteger : 0;
                ++argIndex;
            }
            ++f;
        } else {
            long long v = 0;
            while (f < FmtLen && Format[f] >= u'0' && Format[f] <= u'9') {
                v = std::min<long long>(v * 10 + (Format[f] - u'0'), INT_MAX);
                ++f;
            }
            value = static_cast<int>(v);
        }
        return f < FmtLen;
    };
    // A "-" (left-justify); false when the format ends after it.
    auto readLeft = [&](bool& left) {
        // Reads the format without a bounds check, so callers must make sure that f is below
        // FmtLen.
        if (Format[f] != u'-')
            return true;
        left = true;
        return ++f < FmtLen;
    };
    auto put = [&](const std::u16string& text) {
        // Text beyond the remaining room is dropped. Here and in the direct writes, out and room
        // move together, so their sum stays BufLen.
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), room));
        std::copy_n(text.data(), n, Buffer + out);
        out += n;
        room -= n;
    };

    while (room > 0 && f < FmtLen) {
        if (Format[f] != u'%') {
            Buffer[out++] = Format[f++];
            --room;
            continue;
        }
        const std::uint32_t start = f++;
        if (f >= FmtLen)
            break;  // a lone "%" at the end is dropped
        if (Format[f] == u'%') {
            Buffer[out++] = u'%';
            --room;
            ++f;
            continue;
        }
        bool left = false;
        int width = 0;
        // A format that ends inside a specifier stops the scan without an error, and the
        // unfinished specifier leaves no output.
        if (!readLeft(left) || !readNumber(width))
            break;
        // The number just read was an index, so the dash and width are read anew: "%1:-8s" takes
        // the second argument, left-justified in 8 units. Later specifiers carry on from the
        // argument after it.
        if (Format[f] == u':') {
            argIndex = width;
            if (++f >= FmtLen || !readLeft(left) || !readNumber(width))
                break;
        }
        // A negative width, which only "*" can supply, counts as no width; it does not switch to
        // left-justify.
        width = std::max(width, 0);
        int precision = kNoPrecision;
        if (Format[f] == u'.') {
            if (++f >= FmtLen)
                break;
            if (!readNumber(precision))
                break;
            // Only "*" can give a negative value here. A "." without digits has already given 0,
            // which cuts a string to nothing.
            if (precision < 0)
                precision = kNoPrecision;
        }
        char16_t type = Format[f++];
        if (type >= u'a' && type <= u'z')
            type = static_cast<char16_t>(type - u'a' + u'A');
        const std::uint32_t specLen = f - start;

        // The index can be negative when it came from a "*" argument, so both ends are checked
        // before Args is read.
        if (argIndex < 0 || argIndex >= argCount)
            FormatError(SArgumentMissing, Format + start, specLen);
        const TVarRec& arg = Args[static_cast<std::size_t>(argIndex++)];
        std::u16string text;
        if (!ArgumentText(arg, type, precision, text))
            FormatError(SInvalidFormat, Format + start, specLen);

        // The width only pads and never cuts: width 5 with "abc" adds two spaces.
        const std::size_t pad = static_cast<std::size_t>(width) > text.size() ? width - text.size() : 0;
        // Limited to the room left, so a huge width does not build a huge string.
        const std::u16string spaces(std::min<std::size_t>(pad, room), u' ');
        if (!left)
            put(spaces);
        put(text);
        if (left)
            put(spaces);
    }
    return out;
}

std::u16string WideFmtStr(std::u16string_view Format, std::span<const TVarRec> Args)
{
    // A 4,098-unit buffer first; a long format starts at twice its length.
    // The buffer doubles until the text stops short of its end.
    std::size_t n = Format.size() < 4098 * 3 / 4 ? 4098 : 2 * Format.size();
    const auto fmtLen = static_cast<std::uint32_t>(std::min<std::size_t>(Format.size(), UINT32_MAX));
    std::u16string result;
    for (;; n *= 2) {
        result.assign(n, u'\0');
        const std::size_t len =
            WideFormatBuf(result.data(), static_cast<std::uint32_t>(n - 1), Format.data(), fmtLen, Args);
        // A result that fills the buffer exactly may have been cut, so it is retried as well. Each
        // pass expands the whole format from the start, and a bad specifier past the earlier cut
        // raises its error only once a pass reaches it.
        if (len < n - 1) {
            result.resize(len);
            return result;
        }
    }
}

std::u16string WideFmtLoadStr(std::uint32_t Id, std::span<const TVarRec> Args)
{
    // An absent id loads as an empty format, so the result is empty and no error is raised.
    return WideFmtStr(LoadWideResString(Id), Args);
}
