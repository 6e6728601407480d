#pragma once
// The blob generated at build time from strings.tsv.

#include <cstdint>
#include <span>

namespace sld {

std::span<const std::uint8_t> StringTableBlob();

} // namespace sld
