#pragma once
// Windows MulDiv: a × b / c with a 64-bit intermediate, rounded to the
// nearest integer, halves away from zero; -1 when c is 0 or the result does
// not fit 32 bits. Dialog layout, font sizes and rich-text heights all round
// through this one routine.

#include <cstdint>
#include <limits>

namespace sld {

constexpr int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = std::int64_t(a) * b;
    const bool negative = (p < 0) != (c < 0);
    const std::int64_t n = p < 0 ? -p : p;
    const std::int64_t d = c < 0 ? -std::int64_t(c) : c;
    const std::int64_t q = (n + d / 2) / d;
    const std::int64_t r = negative ? -q : q;
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min())
        return -1;
    return int(r);
}

} // namespace sld
