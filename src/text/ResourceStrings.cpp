#include "text/ResourceStrings.h"

#include "platform/codepage/CodePage.h"
#include "platform/io/ByteReader.h"
#include "text/StringTable.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t kBufferLen = 1024;

// One module's answer: the entry copied into Buffer (at most 1,023 units,
// stopping at a NUL) and its length; 0 when the module does not hold it.
// The block is walked from its raw stored data through the bounds-checked
// reader, so a damaged block yields 0 rather than reading past its end.
std::size_t LoadFromModule(const sld::TStringTable& Table, std::uint32_t Id,
                           std::array<char16_t, kBufferLen>& Buffer)
{
    if (Id / 16 + 1 > 0xFFFF)
        return 0;
    const auto block = Table.FindBlock(static_cast<std::uint16_t>(Id / 16 + 1), sld::LANG_NEUTRAL);
    if (block.empty())
        return 0;
    try {
        sld::ByteReader r(block);
        for (std::uint32_t i = 0; i < Id % 16; ++i)
            r.skip(std::size_t(r.u16("string length")) * 2, "string");
        const std::size_t n = r.u16("string length");
        const std::size_t m = std::min<std::size_t>(n, kBufferLen - 1);
        r.require(m * 2, "string");
        for (std::size_t i = 0; i < m; ++i) {
            const char16_t c = static_cast<char16_t>(r.u16("string unit"));
            if (c == 0)
                break;
            Buffer[i] = c;
        }
        Buffer[m] = 0;
        return m;
    } catch (const sld::ReadError&) {
        return 0;
    }
}

} // namespace

std::u16string LoadWideResString(const sld::TStringTable& Table, std::uint32_t Id)
{
    // Zero-filled, so an entry cut short by a NUL reads as its units up to
    // the NUL followed by NULs, as the fixed-size buffer gives it.
    std::array<char16_t, kBufferLen> buffer{};
    // The executable's own table is the only module here; a language module
    // would be asked first.
    const std::size_t length = LoadFromModule(Table, Id, buffer);
    return std::u16string(buffer.data(), length);
}

std::u16string LoadWideResString(std::uint32_t Id)
{
    return LoadWideResString(sld::BuiltInStringTable(), Id);
}

std::string LoadResString(std::uint32_t Id)
{
    return sld::ToAnsi(LoadWideResString(Id));
}
