#pragma once
// The lead bytes of the Windows double-byte code pages (932 Shift-JIS,
// 936 GBK, 949 Unified Hangul, 950 Big5, 1361 Johab). A lead byte and the
// byte after it are one character, whatever that second byte is: trail
// bytes reach down to 0x40 (0x31 in Johab, 0x41 in 949), so a trail byte
// can be a letter, a backslash or a brace. A reader that splits text at
// such bytes (an RTF lexer) asks here before it does.

namespace sld {

// True for the code pages above.
bool IsDoubleByteCodePage(int codePage);

// True when byte begins a two-byte character in codePage; false for every
// byte of any other code page.
bool IsLeadByte(int codePage, unsigned char byte);

} // namespace sld
