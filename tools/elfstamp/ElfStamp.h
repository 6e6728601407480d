#pragma once
// Moves an executable's program header table out of the first 256 bytes of
// its file, so the 32-bit word at file offset 252 is free to hold the offset
// of a payload appended behind the executable.
//
// The executable is linked with phdr_room.ld, which reserves the section
// ".phdr_room" in the first loaded segment. Stamping copies the program
// header table into that room, points e_phoff and the PT_PHDR entry (file
// offset and addresses) at the copy and zeroes the old table. Only 64-bit
// little-endian executables (ET_EXEC, ET_DYN) are understood; anything else
// is refused with a message rather than guessed at.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sld::elf {

// Where the payload offset word lives.
constexpr std::size_t kPayloadWordOffset = 252;
// The section the linker fragment reserves.
inline constexpr char kRoomSection[] = ".phdr_room";

class StampError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class StampResult {
    Stamped,        // the table was moved
    AlreadyStamped, // the table already sat in the room and 252..255 were free
};

// Stamps an executable image in memory. Throws StampError, naming what is
// wrong, when the image is not one we understand; the image is then
// unchanged.
StampResult StampImage(std::vector<std::uint8_t>& image);

// Reads, stamps and writes back the file at `path` (through a temporary file
// beside it and a rename, keeping its mode). Throws StampError.
StampResult StampFile(const std::string& path);

} // namespace sld::elf
