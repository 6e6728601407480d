// The wide formatter: the input is a UTF-16LE format string, formatted
// against one fixed argument list that holds every argument kind. What
// WideFormatBuf writes into a short buffer must be the start of what
// WideFmtStr returns.
//
// Format strings come from our own string table, never from outside, so
// the target caps what a single input may ask for: a width or precision of
// more than four digits would make the formatter write gigabytes of spaces,
// which is not a fault of its reading. Such inputs are passed over.

#include "support/FuzzTarget.h"

#include "text/WideFormat.h"

#include <array>
#include <stdexcept>
#include <string>

namespace sld::fuzz::widefmt {

namespace {

bool ModestNumbers(const std::u16string& format)
{
    int digits = 0;
    for (const char16_t c : format) {
        digits = (c >= u'0' && c <= u'9') ? digits + 1 : 0;
        if (digits > 4)
            return false;
    }
    return true;
}

} // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size)
{
    std::u16string format(size / 2, u'\0');
    for (std::size_t i = 0; i < format.size(); ++i)
        format[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    if (!ModestNumbers(format))
        return 0;

    static const char pchar[] = "ansi C string";
    static const char16_t pwide[] = u"wide C string";
    static int object = 0;
    // Small integers only: "*" takes its width from here.
    const std::array<TVarRec, 18> args = {
        TVarRec(std::int32_t(42)),
        TVarRec(true),
        TVarRec('c'),
        TVarRec(1234.5678L),
        TVarRec(TShortString("short string")),
        TVarRec(static_cast<void*>(&object)),
        TVarRec(pchar),
        TVarRec(TObjectRef{&object}),
        TVarRec(TClassRef{&object}),
        TVarRec(u'\u0105'),
        TVarRec(pwide),
        TVarRec(std::string("Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87")),
        TVarRec(TCurrency{-123456789}),
        TVarRec(TVariant{TVariant::vsValue, u"variant"}),
        TVarRec(TInterfaceRef{&object}),
        TVarRec(std::u16string(u"Proszę czekać")),
        TVarRec(std::int64_t(-9007199254740993LL)),
        TVarRec(-1e300L),
    };
    std::u16string whole;
    try {
        whole = WideFmtStr(format, args);
    } catch (const EConvertError&) {
        return 0;
    }
    // The cut form stops writing at the buffer's end, so it meets no
    // specifier the whole form did not meet.
    char16_t buffer[16];
    const std::uint32_t n = WideFormatBuf(buffer, 16, format.data(), std::uint32_t(format.size()), args);
    if (std::u16string(buffer, n) != whole.substr(0, 16))
        throw std::logic_error("WideFormatBuf's text is not the start of WideFmtStr's");
    return 0;
}

} // namespace sld::fuzz::widefmt

SLD_FUZZ_REGISTER(widefmt, false)
