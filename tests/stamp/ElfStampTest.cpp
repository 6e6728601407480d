// Stamping in memory: what moves where, and what is refused. The input is
// stamp-probe-unstamped, linked with the room but not stamped.
#include "elfstamp/ElfStamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using sld::elf::StampError;
using sld::elf::StampImage;
using sld::elf::StampResult;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Reads the probe afresh on each call, so a test can alter its own copy freely. If the file can't
// be opened the result is an empty vector, not an exception.
Bytes Unstamped()
{
    std::ifstream in(STAMP_PROBE_UNSTAMPED, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads a little-endian number of 1 to 8 bytes. A range past the end makes at() throw
// std::out_of_range.
std::uint64_t Get(const Bytes& b, std::size_t off, int width)
{
    std::uint64_t v = 0;
    // From the highest byte down, each shift making room for the next lower one: bytes 34 12 (hex)
    // with width 2 give 0x12, then 0x1234.
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | b.at(off + std::size_t(i));
    return v;
}

// The inverse of Get: the low byte goes first and bits above the width are dropped, so 0x1234 with
// width 2 is stored as 34 12. The vector never grows; a write past its end throws.
void Put(Bytes& b, std::size_t off, int width, std::uint64_t v)
{
    for (int i = 0; i < width; ++i)
        b.at(off + std::size_t(i)) = std::uint8_t(v >> (8 * i));
}

// ELF64 header fields used here, by file offset.
constexpr std::size_t kType = 16, kPhoff = 32, kShoff = 40, kPhentsize = 54, kPhnum = 56,
                      kShnum = 60, kShstrndx = 62;
// Program header fields, relative to the entry.
constexpr std::size_t kPType = 0, kPOffset = 8, kPVaddr = 16, kPPaddr = 24, kPFilesz = 32;
// Section header fields, relative to the entry.
constexpr std::size_t kShName = 0, kShAddr = 16, kShOffset = 24, kShSize = 32;

// File offset of entry i, at 56 bytes per ELF64 program header. The table's start is read from the
// image itself, so this works both before and after the move. With a table at 64, entry 2 is at 64
// + 2 * 56 = 176.
std::size_t Phdr(const Bytes& b, std::size_t i) { return Get(b, kPhoff, 8) + i * 56; }
std::size_t Phnum(const Bytes& b) { return Get(b, kPhnum, 2); }

// Gives the first matching entry's file offset, not its index, ready for adding a kP... constant.
// A miss fails the test but doesn't stop it: the caller goes on with 0.
std::size_t PhdrOfType(const Bytes& b, std::uint32_t type)
{
    for (std::size_t i = 0; i < Phnum(b); ++i)
        if (Get(b, Phdr(b, i) + kPType, 4) == type)
            return Phdr(b, i);
    ADD_FAILURE() << "no program header of type " << type;
    return 0;
}

// File offset of the section header named `name`.
std::size_t Section(const Bytes& b, const std::string& name)
{
    const std::size_t shoff = Get(b, kShoff, 8);
    // The section names are themselves the contents of a section, whose index the ELF header
    // gives. Section headers are 64 bytes each.
    const std::size_t strtab = shoff + Get(b, kShstrndx, 2) * 64;
    const std::size_t names = Get(b, strtab + kShOffset, 8);
    for (std::size_t i = 0; i < Get(b, kShnum, 2); ++i) {
        const std::size_t sh = shoff + i * 64;
        // sh_name is an offset into the names, and each name ends in a NUL, where the comparison
        // stops.
        if (name == reinterpret_cast<const char*>(&b.at(names + Get(b, sh + kShName, 4))))
            return sh;
    }
    ADD_FAILURE() << "no section " << name;
    return 0;
}

// The PT_LOAD entry whose file range holds `off`.
std::size_t LoadHolding(const Bytes& b, std::size_t off)
{
    // Type 1 is PT_LOAD. The end of the range is exclusive: a segment at 0x1000 with 0x200 bytes
    // in the file holds 0x11ff but not 0x1200.
    for (std::size_t i = 0; i < Phnum(b); ++i) {
        const std::size_t p = Phdr(b, i);
        if (Get(b, p + kPType, 4) == 1 && Get(b, p + kPOffset, 8) <= off &&
            off < Get(b, p + kPOffset, 8) + Get(b, p + kPFilesz, 8))
            return p;
    }
    ADD_FAILURE() << "no PT_LOAD holds " << off;
    return 0;
}

} // namespace

TEST(ElfStamp, MovesTheTableIntoTheRoomAndFreesTheWord)
{
    const Bytes before = Unstamped();
    ASSERT_GT(before.size(), 4096u);
    const std::size_t oldOff = Get(before, kPhoff, 8);
    const std::size_t tableSize = Phnum(before) * 56;
    ASSERT_LT(oldOff, 252u); // the linker put the table over the word
    const std::size_t room = Section(before, ".phdr_room");

    // The unstamped bytes are kept, because every later check compares against them or takes its
    // offsets from them.
    Bytes after = before;
    ASSERT_EQ(StampImage(after), StampResult::Stamped);
    ASSERT_EQ(after.size(), before.size());

    const std::size_t newOff = Get(after, kPhoff, 8);
    EXPECT_EQ(newOff, Get(before, room + kShOffset, 8)); // the room is 8-aligned already
    EXPECT_EQ(newOff % 8, 0u);
    EXPECT_EQ(Get(after, 252, 4), 0u);
    for (std::size_t i = oldOff; i < oldOff + tableSize; ++i)
        ASSERT_EQ(after[i], 0) << "old table byte " << i << " not cleared";

    // PT_PHDR follows the table: offset, and both addresses at the room's
    // address; the entries otherwise are the old ones, in the old order.
    const std::size_t phdr = PhdrOfType(after, 6);
    const std::uint64_t roomAddr = Get(before, room + kShAddr, 8);
    EXPECT_EQ(Get(after, phdr + kPOffset, 8), newOff);
    EXPECT_EQ(Get(after, phdr + kPVaddr, 8), roomAddr);
    EXPECT_EQ(Get(after, phdr + kPPaddr, 8), roomAddr);
    for (std::size_t i = 0; i < tableSize; ++i) {
        // Offset, virtual and physical address are adjacent 8-byte fields, bytes 8 to 31 of the
        // entry, so kPFilesz (32) serves as their exclusive end. Every other table byte must match
        // the old table.
        const bool phdrField = (newOff + i) >= phdr + kPOffset && (newOff + i) < phdr + kPFilesz;
        if (!phdrField) {
            ASSERT_EQ(after[newOff + i], before[oldOff + i]) << "table byte " << i;
        }
    }
    // The loaded segment holding the new table maps it at that address.
    const std::size_t load = LoadHolding(after, newOff);
    // An address is the segment's own address plus the distance into its file range: a segment at
    // offset 0x1000 mapped at 0x401000 puts a table at 0x1040 at 0x401040.
    EXPECT_EQ(Get(after, load + kPVaddr, 8) + (newOff - Get(after, load + kPOffset, 8)), roomAddr);
    // LoadHolding looked only at the table's first byte; this covers its end.
    EXPECT_LE(newOff + tableSize, Get(after, load + kPOffset, 8) + Get(after, load + kPFilesz, 8));

    // Nothing else changed.
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The word at 252 has no range of its own, so a change there is accepted only where the
        // old table covered it.
        const bool edited = (i >= kPhoff && i < kPhoff + 8) || (i >= oldOff && i < oldOff + tableSize) ||
                            (i >= newOff && i < newOff + tableSize);
        if (!edited) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
}

// The second call gets nothing but the image, so it has to recognise the stamp from the bytes
// alone.
TEST(ElfStamp, StampingTwiceChangesNothing)
{
    Bytes image = Unstamped();
    ASSERT_EQ(StampImage(image), StampResult::Stamped);
    const Bytes once = image;
    EXPECT_EQ(StampImage(image), StampResult::AlreadyStamped);
    EXPECT_EQ(image, once);
}

// One way to spoil a good image. The damage works in place and may also shorten the vector.
struct Refusal {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* message; // a part of the refusal's message
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class ElfStampRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(ElfStampRefuses, WithAMessageAndTheImageUnchanged)
{
    Bytes image = Unstamped();
    GetParam().damage(image);
    // Taken after the damage, since a refusal must leave the image as it was handed in, not as the
    // probe was.
    const Bytes damaged = image;
    try {
        StampImage(image);
        // FAIL returns from the test, so an accepted image never reaches the comparison at the
        // end. An exception of another type passes the catch and fails the test too.
        FAIL() << "accepted";
    } catch (const StampError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
    EXPECT_EQ(image, damaged);
}

// Each case changes one thing and expects the message for that check. Bytes 1, 4 and 5 are the
// second magic byte, the class and the byte order. In ProgramHeadersPastTheEnd 100 bytes remain,
// too few for two entries of 56. In SectionHeadersOffsetWraps the offset is 65 below 2^64, so
// adding two headers (128 bytes) overflows to 63, which a plain sum would take for a valid end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElfStampRefuses,
    testing::Values(
        // The ELF header.
        Refusal{"Empty", [](Bytes& b) { b.clear(); }, "too short for an ELF header"},
        Refusal{"HeaderCutShort", [](Bytes& b) { b.resize(40); }, "damaged ELF file"},
        Refusal{"NoElfMagic", [](Bytes& b) { b[1] = 'X'; }, "not an ELF file"},
        Refusal{"Elf32", [](Bytes& b) { b[4] = 1; }, "not a 64-bit ELF file"},
        Refusal{"BigEndian", [](Bytes& b) { b[5] = 2; }, "not a little-endian ELF file"},
        Refusal{"Relocatable", [](Bytes& b) { Put(b, kType, 2, 1); }, "not an executable"},
        Refusal{"OddProgramHeaderSize", [](Bytes& b) { Put(b, kPhentsize, 2, 32); },
                "unexpected program header size"},
        Refusal{"NameTableIndexOutOfRange", [](Bytes& b) { Put(b, kShstrndx, 2, Get(b, kShnum, 2)); },
                "out of range"},
        // The header tables.
        Refusal{"ProgramHeadersPastTheEnd", [](Bytes& b) { Put(b, kPhoff, 8, b.size() - 100); },
                "program header table"},
        Refusal{"SectionHeadersOffsetWraps", [](Bytes& b) { Put(b, kShoff, 8, ~std::uint64_t(0) - 64); },
                "section header table"},
        Refusal{"SectionPastTheEnd",
                [](Bytes& b) { Put(b, Section(b, ".interp") + kShSize, 8, b.size()); },
                "runs past the end of the file"},
        Refusal{"SectionNameOutsideTheNameTable",
                [](Bytes& b) { Put(b, Section(b, ".interp") + kShName, 4, 0x7fffffff); },
                "section name offset"},
        // The layout around the room and the word.
        Refusal{"NoRoom",
                [](Bytes& b) {
                    // Section returns the header, not the name, so the name's place is worked out
                    // again here. Changing its second character turns the name into .Xhdr_room and
                    // leaves all name offsets valid.
                    const std::size_t sh = Section(b, ".phdr_room");
                    const std::size_t names =
                        Get(b, Get(b, kShoff, 8) + Get(b, kShstrndx, 2) * 64 + kShOffset, 8);
                    b.at(names + Get(b, sh + kShName, 4) + 1) = 'X';
                },
                "no .phdr_room section"},
        Refusal{"RoomWithoutContents",
                [](Bytes& b) { Put(b, Section(b, ".phdr_room") + 4, 4, 8); }, // SHT_NOBITS
                "not a loaded section with file contents"},
        Refusal{"RoomTooSmall", [](Bytes& b) { Put(b, Section(b, ".phdr_room") + kShSize, 8, 100); },
                "holds 100 bytes"},
        Refusal{"RoomNotEmpty",
                [](Bytes& b) { b.at(Get(b, Section(b, ".phdr_room") + kShOffset, 8) + 9) = 1; },
                "is not empty"},
        Refusal{"RoomNotLoaded",
                [](Bytes& b) {
                    // The segment has to be found before its file size shrinks, as the lookup
                    // depends on that size.
                    const std::size_t load = LoadHolding(b, Get(b, Section(b, ".phdr_room") + kShOffset, 8));
                    Put(b, load + kPFilesz, 8, 0x100);
                },
                "no PT_LOAD segment maps"},
        Refusal{"PtPhdrSizeWrong", [](Bytes& b) { Put(b, PhdrOfType(b, 6) + kPFilesz, 8, 56); },
                "PT_PHDR size"},
        Refusal{"WordInsideASection",
                [](Bytes& b) { Put(b, Section(b, ".interp") + kShOffset, 8, 250); },
                "file offset 252 lies inside section .interp"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Every cut of the file fails with a refusal (the section headers sit at its
// end) rather than a crash or a foreign exception.
TEST(ElfStamp, RefusesEveryTruncation)
{
    const Bytes whole = Unstamped();
    // Trying every length would be slow on a large file, so the start and the end are covered byte
    // by byte and the middle is sampled.
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 2048; ++n)
        lengths.push_back(n);
    // A step of 4093, three short of 4096, shifts each cut within its page: 2048, then 6141, which
    // is 2045 bytes into the second page.
    for (std::size_t n = 2048; n < whole.size(); n += 4093)
        lengths.push_back(n);
    // Starts at 1 because the whole file is valid and would be stamped. The subtraction needs a
    // file of at least 512 bytes.
    for (std::size_t k = 1; k <= 512; ++k)
        lengths.push_back(whole.size() - k);
    for (const std::size_t n : lengths) {
        Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        EXPECT_THROW(StampImage(cut), StampError) << "length " << n;
    }
}
