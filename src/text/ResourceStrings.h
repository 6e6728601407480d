#pragma once
// The program's and the runtime's string-table entries, fetched by id.

#include <cstdint>
#include <string>

namespace sld { class TStringTable; }

// The entry as UTF-16, straight from the stored table; empty when absent.
std::u16string LoadWideResString(std::uint32_t Id);

// The entry in the ANSI code page (UTF-8 here), as the runtime's 8-bit
// resource-string loading gives it; used for the dialogs' captions.
std::string LoadResString(std::uint32_t Id);

// The fetch over a given table (the built-in one above; tests pass their own).
std::u16string LoadWideResString(const sld::TStringTable& Table, std::uint32_t Id);
