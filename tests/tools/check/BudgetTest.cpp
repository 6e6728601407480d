// Slides whose items are each within what one picture may cost, but not
// together: composing such a slide stops at the slide's budget, and check
// lists the very problem the player stops on. The counters are the proof;
// how long it takes belongs to bench/budget-shows.
#include "BudgetFixtures.h"
#include "ShowCheck.h"

#include "demo/Payload.h"
#include "platform/picture/DrawBudget.h"
#include "present/SlideRenderer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace budgetfix;

enum class Outcome { Composes, OverBudget, Damaged };

struct BudgetCase {
    const char* name;
    std::function<TShow()> show;
    int slide;          // the slide composed (from 0)
    Outcome outcome;
    // The most the slide may spend of what the case is about.
    std::uint64_t maxRecords;
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

std::vector<BudgetCase> Cases()
{
    const std::uint64_t records = sld::TDrawLimits::kRecords;
    return {
        {"RunLengthBitmaps", [] { return RunLengthBitmaps(); }, 0, Outcome::OverBudget, 0},
        // The common part's pictures are drawn again on the second slide.
        {"LargeCommonPicturesAfterASlideChange", [] { return LargeCommonPictures(8); }, 1, Outcome::OverBudget, 0},
        {"StretchedDibsInAMetafile", [] { return StretchedDibs(); }, 0, Outcome::OverBudget, records},
        {"StretchedDibsInARichTextPicture", [] { return StretchedDibsInRtf(); }, 0, Outcome::OverBudget, records},
        // Played once, whatever the number of tiles: its three records and
        // the end record.
        {"TiledTinyMetafileInTheCommonPart", [] { return TiledTinyMetafile(); }, 0, Outcome::Composes, 4},
        // Refused by the reader before anything is drawn.
        {"DeflateBomb", [] { return DeflateBomb((sld::MaxInflatedPart >> 20) + 1); }, 0, Outcome::Damaged, 0},
    };
}

class SlideBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(SlideBudget, ComposesWithinItAndCheckListsWhatThePlayerStopsOn)
{
    const BudgetCase& c = GetParam();
    const TShow show = c.show();
    sld::TDemoPayload payload;
    payload.LoadBareBytes(Payload(show));

    // As the player composes it: one budget for the whole slide.
    sld::TSlideRenderer renderer(payload, QSize(1024, 768), 96, 32);
    std::string stopped;
    try {
        renderer.Render(c.slide);
    } catch (const sld::TBudgetError& e) {
        EXPECT_EQ(c.outcome, Outcome::OverBudget) << e.what();
        stopped = std::string("the slide cannot be composed: ") + e.what();
    } catch (const sld::TDemoDataError& e) {
        EXPECT_EQ(c.outcome, Outcome::Damaged) << e.Where();
        stopped = e.Detail();
    }
    const sld::TDrawBudget& spent = renderer.LastBudget();
    const sld::TDrawLimits& limits = spent.Limits();
    EXPECT_EQ(spent.Exceeded(), c.outcome == Outcome::OverBudget);
    EXPECT_LE(spent.DecodedPixels(), limits.DecodedPixels);
    EXPECT_LE(spent.PaintedPixels(), limits.PaintedPixels);
    EXPECT_LE(spent.PeakHeldBytes(), limits.HeldBytes);
    EXPECT_LE(spent.Records(), c.maxRecords);
    EXPECT_EQ(spent.HeldBytes(), 0u);   // nothing stays held after the slide

    const sldtool::TShowCheck report = sldtool::CheckShow(payload);
    std::vector<std::string> listed;
    for (const sldtool::TCheckProblem& p : report.problems)
        if (p.part == c.slide + 1)
            listed.push_back(p.what);
    if (c.outcome == Outcome::Composes) {
        EXPECT_TRUE(listed.empty()) << listed.front();
        EXPECT_FALSE(report.timing.at(std::size_t(c.slide)).damaged);
    } else {
        EXPECT_EQ(listed, std::vector<std::string>{stopped});
        EXPECT_TRUE(report.timing.at(std::size_t(c.slide)).damaged);
    }
}

INSTANTIATE_TEST_SUITE_P(Shows, SlideBudget, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
