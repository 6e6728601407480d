/*
 * Indexes a string-table blob by block number and language and looks blocks up with a language
 * fallback; the table holds spans and not copies, so the blob's bytes must outlive it.
 */
#include "text/StringTable.h"

#include "platform/io/ByteReader.h"
#include "text/StringTableBlob.h"

namespace sld {

TStringTable::TStringTable(std::span<const std::uint8_t> Blob)
{
    ByteReader r(Blob);
    const std::uint32_t count = r.u32("string block count");
    r.require(std::size_t(count) * 12, "string block directory");
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint16_t block = r.u16("string block number");
        const std::uint16_t language = r.u16("string block language");
        const std::uint32_t offset = r.u32("string block offset");
        const std::uint32_t size = r.u32("string block size");
        // A second reader fetches the block, so that the first keeps its place in the directory.
        ByteReader at(Blob);
        at.seek(offset, "string block offset");
        m_blocks[{block, language}] = at.take(size, "string block");
    }
}

std::span<const std::uint8_t> TStringTable::FindBlock(std::uint16_t Block, std::uint16_t Language) const
{
    for (std::uint16_t language : {Language, LANG_NEUTRAL, LANG_POLISH}) {
        auto it = m_blocks.find({Block, language});
        if (it != m_blocks.end())
            return it->second;
    }
    // Keys sort by block, then language, so this finds the block's lowest-numbered language. It
    // may also land on a later block, which the comparison below rules out.
    auto it = m_blocks.lower_bound({Block, 0});
    if (it != m_blocks.end() && it->first.first == Block)
        return it->second;
    return {};
}

const TStringTable& BuiltInStringTable()
{
    static const TStringTable table(StringTableBlob());
    return table;
}

} // namespace sld
