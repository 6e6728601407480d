// Building a string-table blob. Compiled into the library (tests build small
// tables of their own) and into the build-time generator.

#include "text/StringTable.h"

#include <stdexcept>

namespace sld {

namespace {

// Low byte first by shifting, so the blob is little-endian whatever machine builds it.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

} // namespace

// Block data is built before the directory, because the directory needs each block's size. The
// slots point at the texts inside Entries, and a null slot marks a position without an entry.
std::vector<std::uint8_t> BuildStringTableBlob(const std::vector<TStringEntry>& Entries)
{
    // (block, language) -> the block's 16 positions.
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::vector<const std::u16string*>> blocks;
    for (const TStringEntry& e : Entries) {
        if (e.Id > 0xFFFF)
            throw std::invalid_argument("string id above 65535: " + std::to_string(e.Id));
        // The length is stored in a 16-bit count, which a longer text would overflow.
        if (e.Text.size() > 0xFFFF)
            throw std::invalid_argument("string too long: id " + std::to_string(e.Id));
        // Id 35 goes to block 3, position 3. The same id in another language lands under another
        // key and is no duplicate.
        auto& slots = blocks[{static_cast<std::uint16_t>(e.Id / 16 + 1), e.Language}];
        slots.resize(16, nullptr);
        if (slots[e.Id % 16])
            throw std::invalid_argument("duplicate string id " + std::to_string(e.Id));
        slots[e.Id % 16] = &e.Text;
    }

    std::vector<std::vector<std::uint8_t>> data;
    for (const auto& [key, slots] : blocks) {
        std::vector<std::uint8_t> block;
        for (const std::u16string* text : slots) {
            // A missing entry is written as a count of zero, just like an empty text, so a reader
            // cannot tell the two apart.
            const std::size_t n = text ? text->size() : 0;
            put16(block, static_cast<std::uint16_t>(n));
            for (std::size_t i = 0; i < n; ++i)
                put16(block, static_cast<std::uint16_t>((*text)[i]));
        }
        data.push_back(std::move(block));
    }

    std::vector<std::uint8_t> out;
    put32(out, static_cast<std::uint32_t>(blocks.size()));
    // Data begins after the 4-byte count and 12 bytes per directory entry: at offset 28 for two
    // blocks.
    std::uint32_t offset = static_cast<std::uint32_t>(4 + 12 * blocks.size());
    std::size_t i = 0;
    // The map is walked in the same order as when data was filled, which is what makes data[i]
    // belong to this key.
    for (const auto& [key, slots] : blocks) {
        put16(out, key.first);
        put16(out, key.second);
        put32(out, offset);
        put32(out, static_cast<std::uint32_t>(data[i].size()));
        offset += static_cast<std::uint32_t>(data[i].size());
        ++i;
    }
    for (const auto& block : data)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

} // namespace sld
