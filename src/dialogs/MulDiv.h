#pragma once
// Windows MulDiv: a × b / c with a 64-bit intermediate, rounded to the
// nearest integer, halves away from zero; -1 when c is 0.

#include <cstdint>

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
    return int(negative ? -q : q);
}

} // namespace sld
