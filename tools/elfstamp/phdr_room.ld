/* Room for the program header table right behind the interpreter path, so
   elfstamp can move the table out of the first 256 bytes of the file and
   keep file offset 252 free for the payload offset word. 2048 bytes hold 36
   program headers; the section is loaded with the headers' read-only
   segment, so the moved table stays inside a loaded segment. */
SECTIONS { .phdr_room : ALIGN(8) { BYTE(0); . = 2048; } } INSERT AFTER .interp;
