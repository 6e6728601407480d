/*
 * Decodes font and palette data from a record's reader. Both font readers share ReadLogFontFields,
 * which leaves the reader at the face name; each then reads the name in its own encoding.
 */
#include "platform/metafile/RecordReaders.h"

#include "platform/io/ByteReader.h"
#include "platform/metafile/Charset.h"

#include <algorithm>

namespace sld {

namespace {

// Every field before the face name; the five numbers are 16 or 32 bits.
GdiFont ReadLogFontFields(ByteReader& r, bool wide)
{
    auto number = [&r, wide](const char* what) { return wide ? int(r.i32(what)) : int(r.i16(what)); };
    GdiFont f;
    f.height = number("font height");
    f.width = number("font width");
    f.escapement = number("escapement");
    // Read only to move past it; otherwise the weight would take the orientation's value.
    number("orientation");
    f.weight = number("weight");
    f.italic = r.u8("italic") != 0;
    f.underline = r.u8("underline") != 0;
    f.strikeOut = r.u8("strike-out") != 0;
    f.charSet = r.u8("charset");
    r.skip(3, "font precision and quality");
    f.pitchAndFamily = r.u8("pitch and family");
    return f;
}

} // namespace

GdiFont ReadLogFont16(ByteReader& r)
{
    GdiFont f = ReadLogFontFields(r, false);
    // Takes whatever is left when that is under 32 bytes, so a record ending right after "Arial"
    // still yields the name.
    const auto name = r.take(std::min<std::size_t>(32, r.remaining()), "face name");
    std::size_t n = 0;
    while (n < name.size() && name[n] != 0)
        ++n;
    f.face = DecodeCharsetText(name.first(n), f.charSet);
    return f;
}

GdiFont ReadLogFontW(ByteReader& r)
{
    GdiFont f = ReadLogFontFields(r, true);
    for (int i = 0; i < 32; ++i) {
        const char16_t ch = r.u16("face name");
        // The reader is left just after the NUL, not past all 32 units.
        if (ch == 0)
            break;
        f.face += QChar(ch);
    }
    return f;
}

std::vector<std::uint32_t> ReadPaletteEntries(ByteReader& r, std::size_t count)
{
    // Checked before reserve, so a count the record cannot hold allocates nothing; three entries
    // need 12 bytes.
    r.require(count * 4, "palette entries");
    std::vector<std::uint32_t> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        entries.push_back(r.u32("palette entry") & 0xFFFFFF);
    return entries;
}

} // namespace sld
