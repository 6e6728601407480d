#pragma once
// How long each slide stays on screen in Auto mode, worked out from the
// timer's rules: one tick every 10 s on the timer's own rhythm (a slide
// change does not restart it), so every slide stays a whole number of ticks.
//   - No clip: the next tick moves on (one tick).
//   - A clip that plays at once: ticks are ignored while it plays; the first
//     tick after its end moves on. The clip starts a moment after the tick
//     that brought its slide (the slide is decoded and the clip opened
//     first), so a clip of exactly 20 s still plays at the tick at 20 s:
//     floor(length / 10 s) + 1 ticks.
//   - A waiting clip: the first tick starts it (as Next would), then it holds
//     the slide as above: one tick more.
//   - The last slide: its tick goes back to slide 1 unless a clip plays
//     there; a clip waiting on the last slide is never played.
//   - A clip that cannot be played (it does not open, or no opening picture
//     decodes) counts as finished for the player at once, waiting or not:
//     the next tick moves on (one tick).
// Slide k is reached at the sum of the ticks before it; one loop is the sum.

#include <cstdint>
#include <optional>
#include <vector>

namespace sldtool {

constexpr std::int64_t kAutoTickUs = 10'000'000;

enum class TClipKind { None, AutoPlay, Waiting };

struct TSlideTiming {
    TClipKind clip = TClipKind::None;
    bool playable = true;          // the clip opens and decodes
    std::int64_t clipUs = 0;       // its length (0 when unknown)
    bool damaged = false;          // the slide's part cannot be decoded
};

enum class TSlideFate {
    OneTick,        // no clip (or a waiting clip on the last slide)
    ClipHolds,      // a clip plays and holds the slide
    WaitThenHolds,  // the first tick starts a waiting clip
    SkippedClip,    // a waiting clip on the last slide: never played
    BadClip,        // a clip that cannot be played counts as finished (one tick)
    Stops,          // Auto mode stays here for good
};

struct TSlideStay {
    TSlideFate fate = TSlideFate::OneTick;
    int ticks = 1;              // 0 when the show stops here
    std::int64_t startUs = 0;   // when the slide is reached in the first loop
};

struct TAutoTimeline {
    std::vector<TSlideStay> slides;
    // The length of one full loop; empty when the show stops on a slide.
    std::optional<std::int64_t> loopUs;
};

TAutoTimeline ComputeAutoTimeline(const std::vector<TSlideTiming>& slides);

} // namespace sldtool
