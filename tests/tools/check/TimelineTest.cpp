// How long each slide stays in Auto mode, from the timer's rules.
#include "AutoTimeline.h"

#include <gtest/gtest.h>

namespace {

using sldtool::TClipKind;
using sldtool::TSlideFate;
using sldtool::TSlideTiming;

constexpr std::int64_t s = 1'000'000;

TSlideTiming none() { return {}; }
TSlideTiming autoClip(std::int64_t us) { return {TClipKind::AutoPlay, true, us, false}; }
TSlideTiming waiting(std::int64_t us) { return {TClipKind::Waiting, true, us, false}; }
TSlideTiming unplayable(TClipKind kind, std::int64_t us) { return {kind, false, us, false}; }

struct TimelineCase {
    const char* name;
    std::vector<TSlideTiming> slides;
    std::vector<int> ticks;               // per slide
    std::vector<TSlideFate> fates;
    std::optional<std::int64_t> loopUs;
};

class Timeline : public testing::TestWithParam<TimelineCase> {};

TEST_P(Timeline, TicksPerSlideAndLoop)
{
    const TimelineCase& c = GetParam();
    const auto t = sldtool::ComputeAutoTimeline(c.slides);
    ASSERT_EQ(t.slides.size(), c.slides.size());
    std::int64_t at = 0;
    for (std::size_t i = 0; i < c.slides.size(); ++i) {
        EXPECT_EQ(t.slides[i].ticks, c.ticks[i]) << "slide " << i + 1;
        EXPECT_EQ(t.slides[i].fate, c.fates[i]) << "slide " << i + 1;
        EXPECT_EQ(t.slides[i].startUs, at) << "slide " << i + 1;
        at += c.ticks[i] * sldtool::kAutoTickUs;
    }
    EXPECT_EQ(t.loopUs, c.loopUs);
}

INSTANTIATE_TEST_SUITE_P(
    AutoMode, Timeline,
    testing::Values(
        TimelineCase{"NoClipsOneTickEach", {none(), none(), none()}, {1, 1, 1},
                     {TSlideFate::OneTick, TSlideFate::OneTick, TSlideFate::OneTick}, 30 * s},
        // Played out before the next tick: that tick moves on.
        TimelineCase{"ShortClipHoldsOneTick", {autoClip(2 * s), none()}, {1, 1},
                     {TSlideFate::ClipHolds, TSlideFate::OneTick}, 20 * s},
        // 10.5 s: the tick at 10 s sees it playing, the one at 20 s moves on.
        TimelineCase{"ClipJustOverATickHoldsTwo", {autoClip(10'500'000), none()}, {2, 1},
                     {TSlideFate::ClipHolds, TSlideFate::OneTick}, 30 * s},
        // It starts just after the tick that brought its slide, so it still
        // plays at the tick that falls on its length.
        TimelineCase{"ClipOfExactlyTwoTicksHoldsThree", {autoClip(20 * s), none()}, {3, 1},
                     {TSlideFate::ClipHolds, TSlideFate::OneTick}, 40 * s},
        TimelineCase{"WaitingClipTakesATickToStart", {waiting(4 * s), none()}, {2, 1},
                     {TSlideFate::WaitThenHolds, TSlideFate::OneTick}, 30 * s},
        TimelineCase{"WaitingLongClip", {none(), waiting(25 * s), none()}, {1, 4, 1},
                     {TSlideFate::OneTick, TSlideFate::WaitThenHolds, TSlideFate::OneTick}, 60 * s},
        TimelineCase{"ClipOfUnknownLengthHoldsOneTick", {autoClip(0), none()}, {1, 1},
                     {TSlideFate::ClipHolds, TSlideFate::OneTick}, 20 * s},
        // The last slide's tick goes back to slide 1 before looking at a
        // waiting clip.
        TimelineCase{"WaitingClipOnLastSlideNeverPlays", {none(), waiting(30 * s)}, {1, 1},
                     {TSlideFate::OneTick, TSlideFate::SkippedClip}, 20 * s},
        TimelineCase{"PlayingClipOnLastSlideHolds", {none(), autoClip(15 * s)}, {1, 2},
                     {TSlideFate::OneTick, TSlideFate::ClipHolds}, 30 * s},
        // A clip that cannot be played counts as finished for the player at
        // once: the next tick moves on, whatever length its header claims.
        TimelineCase{"UnplayableClipStaysOneTick",
                     {none(), unplayable(TClipKind::AutoPlay, 25 * s), none()}, {1, 1, 1},
                     {TSlideFate::OneTick, TSlideFate::BadClip, TSlideFate::OneTick}, 30 * s},
        // Not started by a tick first: nothing waits.
        TimelineCase{"UnplayableWaitingClipStaysOneTick",
                     {unplayable(TClipKind::Waiting, 4 * s), none()}, {1, 1},
                     {TSlideFate::BadClip, TSlideFate::OneTick}, 20 * s},
        TimelineCase{"UnplayableClipOnLastSlideGoesBackAfterOneTick",
                     {none(), unplayable(TClipKind::AutoPlay, 0)}, {1, 1},
                     {TSlideFate::OneTick, TSlideFate::BadClip}, 20 * s},
        TimelineCase{"DamagedSlideStopsTheShow", {none(), {TClipKind::None, true, 0, true}}, {1, 0},
                     {TSlideFate::OneTick, TSlideFate::Stops}, std::nullopt}),
    [](const testing::TestParamInfo<TimelineCase>& i) { return std::string(i.param.name); });

} // namespace
