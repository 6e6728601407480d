#pragma once
// What a player reports about one playback.

#include <cstddef>

namespace sld {

struct PlayResult {
    std::size_t records = 0;   // records read, the end record included
    bool complete = false;     // reached the end record without a malformed one
};

} // namespace sld
