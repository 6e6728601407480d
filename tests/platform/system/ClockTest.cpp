/*
 * Checks that a clock and a beep hook set from outside are the ones used, and that both can be
 * taken out again.
 */
#include "platform/system/Beep.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

namespace {
class FixedClock : public sld::IClock {
public:
    std::uint32_t TickCount() override { return now; }
    // Moves the count on without waiting: 1000 and a Sleep(4) give 1004.
    void Sleep(std::uint32_t ms) override { now += ms; }
    void Randomize() override {}
    int Random(int) override { return 2; }
    std::uint32_t now = 1000;
};
} // namespace

TEST(Clock, ReplacementIsUsedUntilRestored)
{
    FixedClock fixed;
    sld::SetClock(&fixed);
    sld::Clock().Sleep(4);
    EXPECT_EQ(sld::Clock().TickCount(), 1004u);
    EXPECT_EQ(sld::Clock().Random(3), 2);
    // Null brings the default clock back; fixed is a local and must not stay set.
    sld::SetClock(nullptr);
    EXPECT_NE(&sld::Clock(), static_cast<sld::IClock*>(&fixed));
    for (int i = 0; i < 50; ++i) {
        const int r = sld::Clock().Random(3);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 3);
    }
}

TEST(Beep, HookCountsBeeps)
{
    int beeps = 0;
    sld::SetBeepHook([&] { ++beeps; });
    sld::MessageBeep();
    sld::MessageBeep();
    sld::SetBeepHook({});
    EXPECT_EQ(beeps, 2);
}
