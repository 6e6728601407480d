#include "text/ResourceStrings.h"

#include "platform/codepage/CodePage.h"
#include "platform/io/ByteReader.h"
#include "text/StringTable.h"

#include <algorithm>

namespace {

// Entries are fetched into a buffer of this many units, terminator included.
constexpr std::size_t kBufferLen = 1024;

// One module's answer: the entry cut to 1,023 units; empty when the module
// does not hold it. A NUL inside the entry ends its text but not its
// length: the units after it read as NULs, as from a zero-filled
// fixed-size buffer. The block is walked from its raw stored data through
// the bounds-checked reader, so a damaged block yields nothing rather than
// reading past its end.
std::u16string LoadFromModule(const sld::TStringTable& Table, std::uint32_t Id)
{
    if (Id / 16 + 1 > 0xFFFF)
        return {};
    const auto block = Table.FindBlock(static_cast<std::uint16_t>(Id / 16 + 1), sld::LANG_NEUTRAL);
    if (block.empty())
        return {};
    try {
        sld::ByteReader r(block);
        for (std::uint32_t i = 0; i < Id % 16; ++i)
            r.skip(std::size_t(r.u16("string length")) * 2, "string");
        const std::size_t n = r.u16("string length");
        std::u16string text(std::min<std::size_t>(n, kBufferLen - 1), u'\0');
        r.require(text.size() * 2, "string");
        for (char16_t& unit : text) {
            unit = static_cast<char16_t>(r.u16("string unit"));
            if (unit == 0)
                break;
        }
        return text;
    } catch (const sld::ReadError&) {
        return {};
    }
}

} // namespace

std::u16string LoadWideResString(const sld::TStringTable& Table, std::uint32_t Id)
{
    // The executable's own table is the only module here; a language module
    // would be asked first.
    return LoadFromModule(Table, Id);
}

std::u16string LoadWideResString(std::uint32_t Id)
{
    return LoadWideResString(sld::BuiltInStringTable(), Id);
}

std::string LoadResString(std::uint32_t Id)
{
    return sld::ToAnsi(LoadWideResString(Id));
}
