// The slide transition on a recording paint target with a fake clock: the
// patterns' rectangles, the pacing by the tick count, the final full draw,
// the cut-short path and a transition nested inside a step.
#include "ImageCompare.h"
#include "platform/system/Clock.h"
#include "present/Transition.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using namespace sld;

// Time passes only when the code sleeps or a copy "takes" time.
class FakeClock final : public IClock {
public:
    std::uint32_t Now = 1000;
    int Pattern = 0;
    std::vector<std::uint32_t> Sleeps;
    std::vector<int> Ranges;  // arguments of Random
    std::uint32_t TickCount() override { return Now; }
    void Sleep(std::uint32_t ms) override
    {
        Sleeps.push_back(ms);
        Now += ms;
    }
    void Randomize() override {}
    int Random(int range) override
    {
        Ranges.push_back(range);
        return Pattern;
    }
};

// A paint box that records every copy and keeps what it was shown.
class RecordingTarget final : public TPaintTarget {
public:
    struct Copy {
        QPoint At;
        QRect SourceRect;
        int LockDepth;
    };
    explicit RecordingTarget(QSize size, FakeClock& clock, TCanvasLock& lock)
        : Shown(size, QImage::Format_RGB32), FSize(size), FClock(clock), FLock(lock)
    {
        Shown.fill(Qt::black);
    }
    QSize DeviceSize() const override { return FSize; }
    void DrawImage(QPoint At, const QImage& Source, const QRect& SourceRect) override
    {
        Copies.push_back({At, SourceRect, FLock.Depth()});
        QPainter p(&Shown);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(At, Source, SourceRect);
        FClock.Now += CopyMs;
    }
    std::uint32_t CopyMs = 0;  // how long a copy takes on the fake clock
    std::vector<Copy> Copies;
    QImage Shown;

private:
    QSize FSize;
    FakeClock& FClock;
    TCanvasLock& FLock;
};

// A work bitmap whose pixels differ everywhere, so a wrong copy shows.
QImage Gradient(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x >> 8) * 16 + (y >> 8)));
    return img;
}

class Transition : public testing::Test {
protected:
    void SetUp() override { SetClock(&Clock); }
    void TearDown() override { SetClock(nullptr); }

    FakeClock Clock;
    TCanvasLock Lock;
    bool Done = true;  // as after an earlier transition
};

QRect Box(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

struct RectCase {
    const char* Name;
    QSize Size;
    int Pattern;
    int Step;
    QRect Expected;  // from (left, top) to (right, bottom), exclusive
};

class TransitionRects : public testing::TestWithParam<RectCase> {};

TEST_P(TransitionRects, StepRectangle)
{
    const RectCase& c = GetParam();
    EXPECT_EQ(TransitionRect(c.Pattern, c.Step, c.Size), c.Expected);
}

// 1024 x 768: SX = 5, SY = 3, centre (512, 384).
INSTANTIATE_TEST_SUITE_P(
    At1024x768AndSmall, TransitionRects,
    testing::Values(
        RectCase{"BoxStep0IsEmpty", {1024, 768}, 0, 0, QRect()},
        RectCase{"BoxStep1", {1024, 768}, 0, 1, Box(507, 381, 517, 387)},
        RectCase{"BoxLastStep", {1024, 768}, 0, 100, Box(12, 84, 1012, 684)},
        RectCase{"BandRightStep0", {1024, 768}, 1, 0, Box(0, 0, 10, 768)},
        RectCase{"BandRightLastStepEndsAt1010", {1024, 768}, 1, 100, Box(1000, 0, 1010, 768)},
        RectCase{"BandDownStep0", {1024, 768}, 2, 0, Box(0, 0, 1024, 6)},
        RectCase{"BandDownLastStep", {1024, 768}, 2, 100, Box(0, 600, 1024, 606)},
        RectCase{"NarrowBoxIsEmpty", {199, 768}, 0, 100, QRect()},
        RectCase{"NarrowBandRightIsEmpty", {199, 768}, 1, 50, QRect()},
        RectCase{"NarrowBandDownStillMoves", {199, 768}, 2, 100, Box(0, 600, 199, 606)},
        RectCase{"LowBandDownIsEmpty", {1024, 150}, 2, 100, QRect()},
        RectCase{"LowBandRightStillMoves", {1024, 150}, 1, 100, Box(1000, 0, 1010, 150)},
        RectCase{"UnknownPatternIsEmpty", {1024, 768}, 3, 50, QRect()}),
    [](const testing::TestParamInfo<RectCase>& i) { return std::string(i.param.Name); });

struct PlayCase {
    const char* Name;
    QSize Size;
    int Pattern;
    QRect LastStepCopy;  // the last rectangle copied before the final draw
    int StepCopies;      // steps that copied anything
};

class TransitionPlay : public Transition, public testing::WithParamInterface<PlayCase> {};

TEST_P(TransitionPlay, CopiesEveryStepThenTheWholeSlide)
{
    const PlayCase& c = GetParam();
    Clock.Pattern = c.Pattern;
    const QImage work = Gradient(c.Size);
    RecordingTarget target(c.Size, Clock, Lock);
    int events = 0;
    TTransition t{work, target, Done, Lock, [&] {
                      EXPECT_FALSE(Done);  // running while the events run
                      ++events;
                  }};
    PlayTransition(t);

    EXPECT_EQ(Clock.Ranges, std::vector<int>{3});
    EXPECT_EQ(events, 101);
    ASSERT_EQ(int(target.Copies.size()), c.StepCopies + 1);
    if (c.StepCopies > 0) {
        const auto& last = target.Copies[target.Copies.size() - 2];
        EXPECT_EQ(last.SourceRect, c.LastStepCopy);
        EXPECT_EQ(last.At, c.LastStepCopy.topLeft());  // the same rectangle on the paint box
    }
    // The final draw: the whole slide, which also fills the uncovered rim.
    EXPECT_EQ(target.Copies.back().SourceRect, work.rect());
    EXPECT_EQ(target.Copies.back().At, QPoint(0, 0));
    EXPECT_TRUE(sldtest::imagesMatch(target.Shown, work, {0, 0}, QString("transition-") + c.Name));
    EXPECT_TRUE(Done);
    EXPECT_EQ(Lock.Depth(), 0);
    for (const auto& copy : target.Copies)
        EXPECT_EQ(copy.LockDepth, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, TransitionPlay,
    testing::Values(
        // Step 0 of the box is empty; steps 1 to 100 copy.
        PlayCase{"Box1024x768", {1024, 768}, 0, Box(12, 84, 1012, 684), 100},
        PlayCase{"BandRight1024x768", {1024, 768}, 1, Box(1000, 0, 1010, 768), 101},
        PlayCase{"BandDown1024x768", {1024, 768}, 2, Box(0, 600, 1024, 606), 101},
        // The last bands can reach past the right edge: cut there, or left
        // out when they lie wholly beyond it.
        PlayCase{"BandRightCutAtTheEdge", {1005, 300}, 1, Box(1000, 0, 1005, 300), 101},
        PlayCase{"BandRightWhollyBeyondTheEdge", {1000, 300}, 1, Box(990, 0, 1000, 300), 100},
        // Under 200 pixels the steps copy nothing; the final draw shows all.
        PlayCase{"BoxUnder200", {150, 120}, 0, QRect(), 0},
        PlayCase{"BandRightUnder200", {199, 768}, 1, QRect(), 0},
        PlayCase{"BandDownUnder200", {1024, 199}, 2, QRect(), 0}),
    [](const testing::TestParamInfo<PlayCase>& i) { return std::string(i.param.Name); });

struct PaceCase {
    const char* Name;
    std::uint32_t CopyMs;
    std::uint32_t Start;  // tick count at the start
    std::uint32_t Sleep;  // each step's sleep
};

class TransitionPacing : public Transition, public testing::WithParamInterface<PaceCase> {};

TEST_P(TransitionPacing, EachStepSleepsWhatIsLeftOfFourMilliseconds)
{
    const PaceCase& c = GetParam();
    Clock.Pattern = 1;  // every step copies
    Clock.Now = c.Start;
    const QImage work = Gradient({404, 200});  // SX = 2: the last band ends at 404
    RecordingTarget target(work.size(), Clock, Lock);
    target.CopyMs = c.CopyMs;
    TTransition t{work, target, Done, Lock, {}};
    PlayTransition(t);
    EXPECT_EQ(Clock.Sleeps, std::vector<std::uint32_t>(101, c.Sleep));
}

INSTANTIATE_TEST_SUITE_P(
    Copies, TransitionPacing,
    testing::Values(PaceCase{"InstantCopy", 0, 1000, 4}, PaceCase{"OneMillisecondCopy", 1, 1000, 3},
                    PaceCase{"CopyOfExactlyFour", 4, 1000, 0}, PaceCase{"SlowCopy", 9, 1000, 0},
                    // The tick count wraps during the very first copy.
                    PaceCase{"TickCountWraps", 2, 0xffffffffu, 2}),
    [](const testing::TestParamInfo<PaceCase>& i) { return std::string(i.param.Name); });

// FinishTransition as the window does it: the flag, then the whole slide.
void Finish(bool& done, TPaintTarget& target, const QImage& work)
{
    if (done)
        return;
    done = true;
    target.DrawImage(QPoint(0, 0), work, work.rect());
}

TEST_F(Transition, CutShortDuringStep50EndsAfterThatStepWithoutDrawingAgain)
{
    Clock.Pattern = 1;
    const QImage work = Gradient({1024, 768});
    RecordingTarget target(work.size(), Clock, Lock);
    int step = 0;
    TTransition t{work, target, Done, Lock, [&] {
                      if (step++ == 50)
                          Finish(Done, target, work);
                  }};
    PlayTransition(t);
    // Steps 0 to 50 copied their bands, then the cut drew the whole slide once.
    ASSERT_EQ(target.Copies.size(), 52u);
    EXPECT_EQ(target.Copies[50].SourceRect, Box(500, 0, 510, 768));
    EXPECT_EQ(target.Copies[51].SourceRect, work.rect());
    EXPECT_EQ(step, 51);
    EXPECT_EQ(Clock.Sleeps.size(), 51u);
    EXPECT_TRUE(Done);
    EXPECT_EQ(Lock.Depth(), 0);
    EXPECT_TRUE(sldtest::imagesMatch(target.Shown, work, {0, 0}, "transition-cut"));
}

TEST_F(Transition, NestedTransitionRetakesTheLockAndEndsTheOuterOne)
{
    Clock.Pattern = 2;
    QImage work = Gradient({1024, 768});
    const QImage next = work.mirrored(true, true);  // the slide shown from inside step 10
    RecordingTarget target(work.size(), Clock, Lock);
    int outerSteps = 0;
    int innerSteps = 0;
    int innerDepth = 0;
    bool nested = false;
    TTransition outer{work, target, Done, Lock, {}};
    outer.ProcessMessages = [&] {
        if (nested) {
            ++innerSteps;
            innerDepth = Lock.Depth();
            return;
        }
        if (outerSteps++ != 10)
            return;
        // A click: cut short, then a whole slide change composes the work
        // bitmap anew and plays its own transition inside this step.
        Finish(Done, target, work);
        work = next;
        nested = true;
        Clock.Pattern = 0;
        TTransition inner{work, target, Done, Lock, outer.ProcessMessages};
        PlayTransition(inner);
        nested = false;
    };
    PlayTransition(outer);

    EXPECT_EQ(outerSteps, 11);
    EXPECT_EQ(innerSteps, 101);
    EXPECT_EQ(innerDepth, 2);  // taken again on the same thread without blocking
    EXPECT_EQ(Lock.Depth(), 0);
    EXPECT_TRUE(Done);
    // 11 outer bands, the cut's full draw, 100 inner boxes and the inner
    // final draw; the outer one leaves out its own.
    ASSERT_EQ(target.Copies.size(), 11u + 1u + 100u + 1u);
    EXPECT_EQ(target.Copies[10].SourceRect, Box(0, 60, 1024, 66));
    EXPECT_EQ(target.Copies[12].SourceRect, Box(507, 381, 517, 387));
    EXPECT_EQ(target.Copies.back().SourceRect, work.rect());
    EXPECT_EQ(target.Copies.back().LockDepth, 2);
    EXPECT_TRUE(sldtest::imagesMatch(target.Shown, next, {0, 0}, "transition-nested"));
}

TEST_F(Transition, AnErrorInAStepReleasesTheLockAndEndsTheTransition)
{
    const QImage work = Gradient({400, 300});
    RecordingTarget target(work.size(), Clock, Lock);
    int step = 0;
    TTransition t{work, target, Done, Lock, [&] {
                      if (step++ == 3)
                          throw std::runtime_error("handler failed");
                  }};
    EXPECT_THROW(PlayTransition(t), std::runtime_error);
    EXPECT_EQ(Lock.Depth(), 0);
    EXPECT_TRUE(Done);
    EXPECT_EQ(target.Copies.size(), 3u);  // box steps 1 to 3; no final draw
}

} // namespace
