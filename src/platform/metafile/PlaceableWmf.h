#pragma once
// A Windows metafile as a program writes it to disk has no placeable header
// and so no size: the pictures stored in a presentation always have one.
// This gives a bare metafile the header, its box found from the records.

#include <cstdint>
#include <span>
#include <string>

namespace sld {

// True when the bytes open with the 18-byte header of a standard (not
// placeable) Windows metafile.
bool IsBareWmf(std::span<const std::uint8_t> data);

// The 22-byte placeable header followed by data. The box is the window the
// records set (SetWindowOrg/SetWindowExt), or without one the extent of
// what they draw; its units per inch are the metric mapping mode's own
// unit when the records set one, else twips for a window and screen pixels
// for a drawn extent. Throws PictureError
// with the reason when no box can be found or it does not fit the header.
std::string WithPlaceableHeader(std::span<const std::uint8_t> data);

} // namespace sld
