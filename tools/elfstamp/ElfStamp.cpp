/*
 * Moves the program header table of a 64-bit little-endian ELF executable into a section reserved
 * for it, so that the four-byte payload word at a fixed file offset is left free and zero.
 * StampFile reads the whole file into memory, passes it to StampImage, and replaces the file only
 * when the image was changed. StampImage has Parse turn the bytes into header records, checks the
 * reserved section against them, and then edits a copy. Failed checks go through Refuse, which
 * throws, so later steps can rely on the earlier ones having passed.
 */
#include "elfstamp/ElfStamp.h"

#include "platform/io/ByteReader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace sld::elf {
namespace {

// ELF constants (the values are fixed by the format).
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kDataLsb = 1;
constexpr std::uint16_t kTypeExec = 2;
constexpr std::uint16_t kTypeDyn = 3;
constexpr std::uint16_t kEhdrSize = 64;
constexpr std::uint16_t kPhdrSize = 56;
constexpr std::uint16_t kShdrSize = 64;
// This count and the section limit below are where ELF's 16-bit header fields stop holding the
// real number. Parse refuses such files because it takes both counts straight from the header.
constexpr std::uint16_t kPnXnum = 0xffff;
constexpr std::uint16_t kShnLoreserve = 0xff00;
constexpr std::uint32_t kPtLoad = 1;
constexpr std::uint32_t kPtPhdr = 6;
constexpr std::uint32_t kPfR = 4;
constexpr std::uint32_t kShtProgbits = 1;
constexpr std::uint32_t kShtNobits = 8;
constexpr std::uint32_t kShtNull = 0;
constexpr std::uint64_t kShfAlloc = 2;
constexpr std::size_t kPhoffField = 32;    // e_phoff in the ELF header
constexpr std::size_t kPhdrTableAlign = 8; // 64-bit program headers

// Fields stand in their on-disk order. ReadPhdr and WritePhdr depend on that same order: two
// 4-byte fields and six 8-byte ones make the 56 bytes of kPhdrSize.
struct Phdr {
    std::uint32_t type, flags;
    std::uint64_t offset, vaddr, paddr, filesz, memsz, align;
};

// For sections of type NOBITS or NULL, Parse does not check offset and size against the file, so
// test the type before using them as a file range.
struct Shdr {
    std::string name;
    std::uint32_t type;
    std::uint64_t flags, addr, offset, size;
};

struct Image {
    std::uint16_t type = 0;
    std::uint64_t phoff = 0, shoff = 0;
    std::uint16_t phnum = 0, shnum = 0, shstrndx = 0;
    std::vector<Phdr> phdrs;
    std::vector<Shdr> shdrs;
};

[[noreturn]] void Refuse(const std::string& why)
{
    throw StampError(why);
}

// a + b, or nothing when it overflows.
std::optional<std::uint64_t> Add(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return std::nullopt;
    return r;
}

// True when [off, off + len) lies inside a file of `size` bytes.
bool Inside(std::uint64_t off, std::uint64_t len, std::uint64_t size)
{
    // A plain sum could wrap and pass the test: offset 0xfffffffffffffff0 with length 0x20 would
    // end at 0x10.
    const auto end = Add(off, len);
    return end && *end <= size;
}

// Compares half-open ranges, so ranges that merely touch do not overlap: 64 + 56 against a start
// of 120 gives false. The sums are unchecked, so callers pass ranges already known to lie inside
// the file.
bool Overlaps(std::uint64_t a, std::uint64_t alen, std::uint64_t b, std::uint64_t blen)
{
    return a < b + blen && b < a + alen;
}

std::string Hex(std::uint64_t v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

Phdr ReadPhdr(ByteReader& r)
{
    Phdr p;
    p.type = r.u32("p_type");
    p.flags = r.u32("p_flags");
    p.offset = r.u64("p_offset");
    p.vaddr = r.u64("p_vaddr");
    p.paddr = r.u64("p_paddr");
    p.filesz = r.u64("p_filesz");
    p.memsz = r.u64("p_memsz");
    p.align = r.u64("p_align");
    return p;
}

// Writes v little-endian in width bytes at out[pos] and moves pos past them.
void PutLe(std::span<std::uint8_t> out, std::size_t& pos, std::uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        out[pos++] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Mirrors ReadPhdr field by field; a change to one needs the same change in the other. The span
// must hold at least kPhdrSize bytes, as PutLe does no bounds check.
void WritePhdr(std::span<std::uint8_t> out, const Phdr& p)
{
    std::size_t pos = 0;
    PutLe(out, pos, p.type, 4);
    PutLe(out, pos, p.flags, 4);
    PutLe(out, pos, p.offset, 8);
    PutLe(out, pos, p.vaddr, 8);
    PutLe(out, pos, p.paddr, 8);
    PutLe(out, pos, p.filesz, 8);
    PutLe(out, pos, p.memsz, 8);
    PutLe(out, pos, p.align, 8);
}

// A NUL-terminated name at `off` inside the string table section.
std::string ReadName(std::span<const std::uint8_t> file, const Shdr& strtab, std::uint32_t off)
{
    if (off >= strtab.size)
        Refuse("section name offset " + std::to_string(off) + " lies outside the name table");
    // The span ends with the string table, so a name lacking its NUL cannot pick up bytes that
    // follow the section. The check above keeps the subtraction from wrapping.
    ByteReader r(file.subspan(strtab.offset + off, strtab.size - off), strtab.offset + off);
    std::string name;
    for (;;) {
        const char c = static_cast<char>(r.u8("section name"));
        if (c == 0)
            return name;
        name += c;
    }
}

// Reads the headers in file order and refuses anything the later steps could not handle. Class and
// byte order are settled before the wider fields are read, since they decide the layout of those
// fields.
Image Parse(std::span<const std::uint8_t> file)
{
    ByteReader r(file);
    Image img;
    if (file.size() < 16)
        Refuse("too short for an ELF header (" + std::to_string(file.size()) + " bytes)");
    auto ident = r.take(16, "e_ident");
    if (ident[0] != 0x7f || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F')
        Refuse("not an ELF file");
    if (ident[4] != kClass64)
        Refuse("not a 64-bit ELF file (class " + std::to_string(ident[4]) + ")");
    if (ident[5] != kDataLsb)
        Refuse("not a little-endian ELF file (data encoding " + std::to_string(ident[5]) + ")");
    r.require(kEhdrSize - 16, "ELF header");
    img.type = r.u16("e_type");
    if (img.type != kTypeExec && img.type != kTypeDyn)
        Refuse("not an executable (e_type " + std::to_string(img.type) + ")");
    r.u16("e_machine");
    r.u32("e_version");
    r.u64("e_entry");
    img.phoff = r.u64("e_phoff");
    img.shoff = r.u64("e_shoff");
    r.u32("e_flags");
    const auto ehsize = r.u16("e_ehsize");
    const auto phentsize = r.u16("e_phentsize");
    img.phnum = r.u16("e_phnum");
    const auto shentsize = r.u16("e_shentsize");
    img.shnum = r.u16("e_shnum");
    img.shstrndx = r.u16("e_shstrndx");
    if (ehsize != kEhdrSize)
        Refuse("unexpected ELF header size " + std::to_string(ehsize));
    if (phentsize != kPhdrSize)
        Refuse("unexpected program header size " + std::to_string(phentsize));
    if (img.phnum == 0 || img.phnum == kPnXnum)
        Refuse("unsupported program header count " + std::to_string(img.phnum));
    if (shentsize != kShdrSize)
        Refuse("unexpected section header size " + std::to_string(shentsize));
    if (img.shnum == 0 || img.shnum >= kShnLoreserve)
        Refuse("unsupported section header count " + std::to_string(img.shnum));
    if (img.shstrndx == 0 || img.shstrndx >= img.shnum)
        Refuse("section name table index " + std::to_string(img.shstrndx) + " out of range");

    // Widened before multiplying; a 16-bit count times 56 always fits in 64 bits.
    const std::uint64_t phsize = std::uint64_t(img.phnum) * kPhdrSize;
    if (!Inside(img.phoff, phsize, file.size()))
        Refuse("program header table (" + Hex(img.phoff) + ", " + std::to_string(phsize) +
               " bytes) runs past the end of the file");
    r.seek(img.phoff, "program header table");
    for (unsigned i = 0; i < img.phnum; ++i)
        img.phdrs.push_back(ReadPhdr(r));

    const std::uint64_t shsize = std::uint64_t(img.shnum) * kShdrSize;
    if (!Inside(img.shoff, shsize, file.size()))
        Refuse("section header table (" + Hex(img.shoff) + ", " + std::to_string(shsize) +
               " bytes) runs past the end of the file");
    r.seek(img.shoff, "section header table");
    // Runs parallel to img.shdrs. Names are resolved only after the loop, because the string
    // table's own header may come after the sections that use it.
    std::vector<std::uint32_t> nameOffsets;
    for (unsigned i = 0; i < img.shnum; ++i) {
        Shdr s;
        nameOffsets.push_back(r.u32("sh_name"));
        s.type = r.u32("sh_type");
        s.flags = r.u64("sh_flags");
        s.addr = r.u64("sh_addr");
        s.offset = r.u64("sh_offset");
        s.size = r.u64("sh_size");
        r.skip(24, "sh_link .. sh_entsize");
        // NOBITS and NULL sections occupy no bytes in the file, so their offset and size may
        // legitimately point past its end.
        if (s.type != kShtNobits && s.type != kShtNull && !Inside(s.offset, s.size, file.size()))
            Refuse("section " + std::to_string(i) + " (" + Hex(s.offset) + ", " +
                   std::to_string(s.size) + " bytes) runs past the end of the file");
        img.shdrs.push_back(s);
    }
    const Shdr& strtab = img.shdrs[img.shstrndx];
    if (strtab.type == kShtNobits || strtab.type == kShtNull)
        Refuse("section name table has no contents");
    for (unsigned i = 0; i < img.shnum; ++i)
        img.shdrs[i].name = ReadName(file, strtab, nameOffsets[i]);
    return img;
}

bool AllZero(std::span<const std::uint8_t> bytes)
{
    for (auto b : bytes)
        if (b != 0)
            return false;
    return true;
}

// Refuses when a section's contents or the ELF header cover the payload word.
void CheckWordFree(const Image& img)
{
    static_assert(kPayloadWordOffset >= kEhdrSize, "the payload word must lie behind the ELF header");
    // The size test matters: Overlaps reports an empty section at offset 253 as a hit on bytes 252
    // to 255, although it holds nothing.
    for (const auto& s : img.shdrs)
        if (s.type != kShtNobits && s.type != kShtNull && s.size > 0 &&
            Overlaps(s.offset, s.size, kPayloadWordOffset, 4))
            Refuse("file offset 252 lies inside section " + s.name +
                   "; was the executable linked with phdr_room.ld?");
}

} // namespace

// Changes the image only when it returns Stamped. On AlreadyStamped or a thrown refusal the
// caller's bytes stay as they were.
StampResult StampImage(std::vector<std::uint8_t>& image)
{
    const std::span<const std::uint8_t> file(image);
    Image img;
    try {
        img = Parse(file);
    } catch (const ReadError& e) {
        Refuse(std::string("damaged ELF file: ") + e.what());
    }
    // Has to come before any subspan at the payload word, since subspan does not check its range.
    if (file.size() < kPayloadWordOffset + 4)
        Refuse("too short to hold the payload word at offset 252");
    CheckWordFree(img);

    const Shdr* room = nullptr;
    for (const auto& s : img.shdrs)
        if (s.name == kRoomSection)
            room = &s;
    if (!room)
        Refuse(std::string("no ") + kRoomSection + " section; link with phdr_room.ld");
    // Requiring PROGBITS also means that Parse has checked the section's offset and size against
    // the file, which the arithmetic and subspans below rely on.
    if (room->type != kShtProgbits || !(room->flags & kShfAlloc))
        Refuse(std::string(kRoomSection) + " is not a loaded section with file contents");

    const std::uint64_t tableSize = std::uint64_t(img.phnum) * kPhdrSize;
    // Bytes to skip so the table starts on a multiple of 8. A section at offset 0x1004 gives a pad
    // of 4 and a table at 0x1008; one at 0x1000 gives 0, thanks to the outer remainder.
    const std::uint64_t pad = (kPhdrTableAlign - room->offset % kPhdrTableAlign) % kPhdrTableAlign;
    const std::uint64_t newOff = room->offset + pad;
    const std::uint64_t newAddr = room->addr + pad;
    if (room->size < pad + tableSize)
        Refuse(std::string(kRoomSection) + " holds " + std::to_string(room->size) +
               " bytes, the program header table needs " + std::to_string(pad + tableSize));
    if (Overlaps(newOff, tableSize, kPayloadWordOffset, 4))
        Refuse(std::string(kRoomSection) + " covers file offset 252");

    // The moved table must be mapped where PT_PHDR will say it is, inside a
    // loaded segment, or the loader would not find the program headers.
    const Phdr* load = nullptr;
    // The Add call only proves that the segment's end does not wrap, so the plain sum on the next
    // line is valid. filesz is used rather than memsz because the table must come from file bytes.
    for (const auto& p : img.phdrs)
        if (p.type == kPtLoad && p.offset <= newOff && Add(p.offset, p.filesz) &&
            Inside(newOff, tableSize, p.offset + p.filesz))
            load = &p;
    if (!load)
        Refuse(std::string("no PT_LOAD segment maps ") + kRoomSection + " at " + Hex(newOff));
    if (load->vaddr + (newOff - load->offset) != newAddr)
        Refuse(std::string(kRoomSection) + " address " + Hex(newAddr) +
               " does not match its PT_LOAD mapping");
    if (!(load->flags & kPfR))
        Refuse(std::string("the PT_LOAD segment holding ") + kRoomSection + " is not readable");

    // Must run before the test for an empty section, because after a stamp that section holds the
    // table itself.
    if (img.phoff == newOff) {
        if (!AllZero(file.subspan(kPayloadWordOffset, 4)))
            Refuse("already stamped, but file offset 252 is not free");
        return StampResult::AlreadyStamped;
    }
    if (!AllZero(file.subspan(room->offset, room->size)))
        Refuse(std::string(kRoomSection) + " is not empty");
    if (Overlaps(img.phoff, tableSize, room->offset, room->size))
        Refuse("program header table overlaps " + std::string(kRoomSection));

    // Only PT_PHDR describes the table's own place, so the other entries are copied unchanged.
    std::vector<Phdr> moved = img.phdrs;
    for (auto& p : moved) {
        if (p.type != kPtPhdr)
            continue;
        if (p.filesz != tableSize || p.memsz != tableSize)
            Refuse("PT_PHDR size " + std::to_string(p.filesz) + " does not match the table (" +
                   std::to_string(tableSize) + " bytes)");
        // With vaddr 0x400040 and a new address of 0x401000 the shift is 0xfc0, and paddr moves by
        // the same distance. For a move down the subtraction wraps, and the addition to paddr
        // wraps back.
        const std::uint64_t shift = newAddr - p.vaddr; // modular: may move down
        p.offset = newOff;
        p.vaddr = newAddr;
        p.paddr += shift;
    }

    // Everything is checked; edit a copy so a refusal above leaves the image
    // as it was.
    std::vector<std::uint8_t> out = image;
    // The old table may itself cover the payload word: starting at offset 64, four headers of 56
    // bytes reach 288. Clearing it is what frees the word.
    std::fill_n(out.begin() + std::ptrdiff_t(img.phoff), tableSize, std::uint8_t(0));
    for (std::size_t i = 0; i < moved.size(); ++i)
        WritePhdr(std::span(out).subspan(newOff + i * kPhdrSize, kPhdrSize), moved[i]);
    std::size_t phoffAt = kPhoffField;
    PutLe(out, phoffAt, newOff, 8);
    // Can only be judged once the old table is cleared. It catches data at the word that belongs
    // to neither a section nor the table.
    if (!AllZero(std::span<const std::uint8_t>(out).subspan(kPayloadWordOffset, 4)))
        Refuse("file offset 252 still holds data after moving the program header table");
    image.swap(out);
    return StampResult::Stamped;
}

// An already stamped file is left untouched on disk. Otherwise the replacement takes over the
// permission bits of the original.
StampResult StampFile(const std::string& path)
{
    std::vector<std::uint8_t> image;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            Refuse("cannot open: " + std::error_code(errno, std::generic_category()).message());
        image.assign(std::istreambuf_iterator<char>(in), {});
        if (in.bad())
            Refuse("cannot read");
    }
    const StampResult result = StampImage(image);
    if (result == StampResult::AlreadyStamped)
        return result;

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        Refuse("cannot stat: " + std::error_code(errno, std::generic_category()).message());
    // Written beside the original and renamed over it, so an interrupted
    // step never leaves a half-written executable under the real name.
    const std::string tmp = path + ".stamping";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        // Closing flushes the buffer, so the test below also sees errors that appear only then,
        // such as a full disk.
        out.close();
        if (!out) {
            ::unlink(tmp.c_str());
            Refuse("cannot write " + tmp);
        }
    }
    // The mode is set before the rename, so the real name never refers to a file without its
    // execute bits. The mask drops the file type bits from st_mode.
    if (::chmod(tmp.c_str(), st.st_mode & 07777) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
        // Saved first because unlink may overwrite errno.
        const int err = errno;
        ::unlink(tmp.c_str());
        Refuse("cannot replace the file: " + std::error_code(err, std::generic_category()).message());
    }
    return result;
}

} // namespace sld::elf
