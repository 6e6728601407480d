#pragma once
// The table sldbench prints: one line per figure, its median and spread
// (min-max) over the runs, the floor measured in the same runs and the
// target the figure is held to.

#include "Stats.h"

#include <cstdio>
#include <string>

namespace sld::bench {

inline void PrintHeader()
{
    std::printf("%-36s %10s %17s %10s %7s  %s\n", "figure", "median", "spread (min-max)", "floor",
                "ratio", "target");
}

// A timed figure with its floor; the ratio is of the medians.
inline void PrintFigure(const std::string& name, const TSamples& s, const TSamples* floor,
                        const std::string& target, double limitRatio = 0)
{
    char spread[40];
    std::snprintf(spread, sizeof spread, "%.2f-%.2f", s.Min(), s.Max());
    if (floor) {
        const double ratio = floor->Median() > 0 ? s.Median() / floor->Median() : 0;
        const char* verdict = limitRatio <= 0 ? "" : ratio <= limitRatio ? " ok" : " MISSED";
        std::printf("%-36s %7.2f ms %17s %7.2f ms %7.2f  %s%s\n", name.c_str(), s.Median(), spread,
                    floor->Median(), ratio, target.c_str(), verdict);
    } else {
        std::printf("%-36s %7.2f ms %17s %10s %7s  %s\n", name.c_str(), s.Median(), spread, "", "",
                    target.c_str());
    }
    std::fflush(stdout);
}

// A figure that is not a time (memory).
inline void PrintValue(const std::string& name, const std::string& value, const std::string& target)
{
    std::printf("%-36s %10s %17s %10s %7s  %s\n", name.c_str(), value.c_str(), "", "", "",
                target.c_str());
    std::fflush(stdout);
}

} // namespace sld::bench
