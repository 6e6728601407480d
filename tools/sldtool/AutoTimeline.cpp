#include "AutoTimeline.h"

namespace sldtool {

namespace {

int holdTicks(std::int64_t clipUs) { return int(clipUs / kAutoTickUs) + 1; }

TSlideStay stayOf(const TSlideTiming& s, bool last)
{
    // A damaged part leaves the player busy on that slide: the timer's
    // wrap and Next stay inert.
    if (s.damaged)
        return {TSlideFate::Stops, 0, 0};
    // The player counts a clip it cannot open as finished: nothing holds
    // the slide, nothing waits to be started.
    if (s.clip != TClipKind::None && !s.playable)
        return {TSlideFate::BadClip, 1, 0};
    switch (s.clip) {
    case TClipKind::None:
        return {};
    case TClipKind::Waiting:
        if (last)
            return {TSlideFate::SkippedClip, 1, 0};
        return {TSlideFate::WaitThenHolds, 1 + holdTicks(s.clipUs), 0};
    case TClipKind::AutoPlay:
        return {TSlideFate::ClipHolds, holdTicks(s.clipUs), 0};
    }
    return {};
}

} // namespace

TAutoTimeline ComputeAutoTimeline(const std::vector<TSlideTiming>& slides)
{
    TAutoTimeline t;
    std::int64_t at = 0;
    bool stopped = false;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        TSlideStay stay = stayOf(slides[i], i + 1 == slides.size());
        stay.startUs = at;
        if (stay.fate == TSlideFate::Stops)
            stopped = true;
        at += stay.ticks * kAutoTickUs;
        t.slides.push_back(stay);
    }
    if (!stopped && !slides.empty())
        t.loopUs = at;
    return t;
}

} // namespace sldtool
