#pragma once
// UTF-16 formatting with the specifier syntax and errors of the runtime's
// 8-bit Format: %[index:][-][width][.precision]type, types d u x e f g n m
// p s in either case, "*" taking a number from the arguments.

#include "text/ConvertError.h"
#include "text/TVarRec.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Formats into Buffer (room for BufLen units), writes no terminator and
// returns the count written; the output is cut silently at BufLen. Format
// has FmtLen units and need not be terminated. Raises EConvertError.
std::uint32_t WideFormatBuf(char16_t* Buffer, std::uint32_t BufLen, const char16_t* Format,
                            std::uint32_t FmtLen, std::span<const TVarRec> Args);

// The complete formatted text, never cut. Raises EConvertError.
std::u16string WideFmtStr(std::u16string_view Format, std::span<const TVarRec> Args);

// WideFmtStr over the string-table entry Id (empty for a missing one).
std::u16string WideFmtLoadStr(std::uint32_t Id, std::span<const TVarRec> Args);

// Raises EConvertError with the runtime's message ResId (65,248 invalid
// format, 65,249 missing argument), "%s" filled with the specifier's first
// 30 units.
[[noreturn]] void FormatError(std::uint32_t ResId, const char16_t* Format, std::uint32_t FmtLen);

constexpr std::uint32_t SInvalidFormat = 65248;
constexpr std::uint32_t SArgumentMissing = 65249;
