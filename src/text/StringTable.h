#pragma once
// The string table as it travels inside the executable: a blob in the
// Windows string-table layout. Entry `id` lies in block `id / 16 + 1` at
// position `id % 16`; a block is 16 entries, each a 16-bit count followed by
// that many UTF-16LE code units. Blocks that hold no entry are absent.
//
// Blob layout (all little-endian), standing in for the resource directory:
//   u32 block count N
//   N x { u16 block number, u16 language, u32 offset, u32 size }
//   block data, each block at its offset from the start of the blob

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sld {

constexpr std::uint16_t LANG_NEUTRAL = 0;
constexpr std::uint16_t LANG_POLISH = 1045;

class TStringTable {
public:
    // Reads the directory; a blob whose directory does not fit raises
    // ReadError. Block contents are checked when they are walked.
    explicit TStringTable(std::span<const std::uint8_t> Blob);

    // The raw block, or an empty span when it is absent. The language asked
    // for is preferred; otherwise neutral, then Polish, then any stored one,
    // as the platform picks among the languages present.
    std::span<const std::uint8_t> FindBlock(std::uint16_t Block, std::uint16_t Language) const;

private:
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::span<const std::uint8_t>> m_blocks;
};

// The table built into this executable.
const TStringTable& BuiltInStringTable();

// One entry of a source table, for building a blob.
struct TStringEntry {
    std::uint32_t Id;
    std::uint16_t Language;
    std::u16string Text;
};

// Lays the entries out as a blob; throws std::invalid_argument for an id
// above 65,535, an entry longer than 65,535 code units or a duplicate.
std::vector<std::uint8_t> BuildStringTableBlob(const std::vector<TStringEntry>& Entries);

} // namespace sld
