#pragma once
// Writing presentations: records into parts, parts into a payload, and a
// payload behind a player executable.

#include "demo/DemoFrame.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sld {

// The records of a frame, saved in order, and the part terminator.
std::vector<std::uint8_t> EncodePart(const TDemoFrame& frame);

// One complete zlib stream of data at the given level (9 for stored parts).
std::vector<std::uint8_t> CompressPart(std::span<const std::uint8_t> data, int level = 9);

class TPayloadWriter {
public:
    // Appends a part from its decompressed bytes (compressed at level 9).
    void AddPart(std::span<const std::uint8_t> decompressed);
    // Appends a part that is already one zlib stream.
    void AddCompressedPart(std::vector<std::uint8_t> stream);
    int PartCount() const { return int(m_parts.size()); }
    // Header, parts in order without gaps, part table. Throws
    // std::length_error when the payload would not fit 32-bit offsets.
    std::vector<std::uint8_t> Build() const;

private:
    std::vector<std::vector<std::uint8_t>> m_parts;
};

// The executable with the payload appended and the word at file offset 252
// pointing to it. An executable that already carries a payload (its word
// points to a payload header that runs to the end of the file) has that
// payload replaced. Throws std::invalid_argument when the executable is too
// short or its bytes 252-255 are in use.
std::vector<std::uint8_t> AttachPayload(std::span<const std::uint8_t> executable,
                                        std::span<const std::uint8_t> payload);

// The executable part of a file carrying a payload (everything before the
// payload), or the whole file when it carries none.
std::span<const std::uint8_t> StripPayload(std::span<const std::uint8_t> file);

} // namespace sld
