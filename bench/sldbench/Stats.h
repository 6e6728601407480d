/*
 * Takes times from a monotonic clock, so a change of the system time cannot distort them, and
 * computes the summaries on demand, each being 0 without samples.
 */
#pragma once
// Timings of repeated runs: median and spread, in milliseconds.

#include <algorithm>
#include <chrono>
#include <vector>

namespace sld::bench {

using SteadyClock = std::chrono::steady_clock;

inline double MsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

struct TSamples {
    std::vector<double> Ms;

    void Add(double ms) { Ms.push_back(ms); }
    double Median() const
    {
        if (Ms.empty())
            return 0;
        // Sorting a copy keeps the samples in the order added. An even count averages the middle
        // two: 1, 2, 4, 9 gives 3.
        std::vector<double> v = Ms;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double Min() const { return Ms.empty() ? 0 : *std::min_element(Ms.begin(), Ms.end()); }
    double Max() const { return Ms.empty() ? 0 : *std::max_element(Ms.begin(), Ms.end()); }
};

} // namespace sld::bench
