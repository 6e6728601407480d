#pragma once
// What every fuzz target shares: how it makes itself known to the driver and
// to the replay test, and the caps one input runs under.
//
// Each fuzz/<target>.cpp defines FuzzOne in a namespace of its own and
// registers it. A fuzzer binary links exactly one target; the replay test
// links them all and runs every kept input through the same FuzzOne.
//
// FuzzOne returns 0 for every input. It catches the error types its reader
// documents for damaged data and nothing else: any other exception, like a
// crash, is a finding.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sld::fuzz {

using TFuzzFunction = int (*)(const std::uint8_t* data, std::size_t size);

struct TFuzzTarget {
    const char* Name;
    TFuzzFunction FuzzOne;
    // The target draws or lays out text and needs a QGuiApplication.
    bool NeedsGui;
};

inline std::vector<TFuzzTarget>& FuzzTargets()
{
    static std::vector<TFuzzTarget> targets;
    return targets;
}

struct TFuzzRegistration {
    TFuzzRegistration(const char* name, TFuzzFunction fn, bool needsGui)
    {
        FuzzTargets().push_back({name, fn, needsGui});
    }
};

// Pictures larger than this on either side are loaded but never drawn, the
// way mature projects' image targets refuse them: a drawing of a huge
// picture is slow without finding anything a small one would not.
constexpr int MaxPictureSide = 4096;
// The surface every picture and text is drawn into.
constexpr int CanvasWidth = 160;
constexpr int CanvasHeight = 120;

inline bool Drawable(int width, int height)
{
    return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide;
}

} // namespace sld::fuzz

// Registers ns::FuzzOne under the name of the target; objects of the
// target's library are always linked, so the registration always runs.
#define SLD_FUZZ_REGISTER(ns, needsGui)                                                       \
    namespace {                                                                               \
    const ::sld::fuzz::TFuzzRegistration registration_##ns(#ns, &::sld::fuzz::ns::FuzzOne,     \
                                                           needsGui);                          \
    }
