// elfstamp FILE: frees file offset 252 of a linked executable (see
// ElfStamp.h). Exit 0 when stamped or already stamped, 1 when refused,
// 2 for bad usage.
#include "elfstamp/ElfStamp.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
    if (help || argc != 2 || argv[1][0] == '-') {
        std::fprintf(help ? stdout : stderr,
                     "usage: elfstamp FILE\n"
                     "Moves the program header table of a 64-bit ELF executable linked with\n"
                     "phdr_room.ld into its .phdr_room section, so file offset 252 is free for\n"
                     "the payload offset word.\n");
        return help ? 0 : 2;
    }
    try {
        const auto result = sld::elf::StampFile(argv[1]);
        if (result == sld::elf::StampResult::AlreadyStamped)
            std::fprintf(stderr, "elfstamp: %s: already stamped\n", argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "elfstamp: %s: %s\n", argv[1], e.what());
        return 1;
    }
}
